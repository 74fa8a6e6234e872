// The least a program can do in a terminal: at start, open it, set raw mode
// and write a first picture of 4 KB (as long as a whole screen of the
// program) in one write; for a key, wait in poll, read the key, write a
// hundred bytes back in one write. Its start-up and its CPU per key are the
// floors of this machine, against which the program's own figures are read.
// Ends on 'q'.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main() {
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return 1;
    termios saved{};
    ::tcgetattr(fd, &saved);
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    char picture[4096];
    std::memset(picture, '.', sizeof picture);
    if (::write(fd, picture, sizeof picture) < 0) return 1;
    // A carriage return and a hundred bytes, in one write as the program
    // writes a picture.
    char reply[101];
    std::memset(reply, '=', sizeof reply);
    reply[0] = '\r';
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) < 0) break;
        char in[16];
        ssize_t n = ::read(fd, in, sizeof in);
        if (n <= 0 || in[0] == 'q') break;
        if (::write(fd, reply, sizeof reply) < 0) break;
    }
    ::tcsetattr(fd, TCSANOW, &saved);
    return 0;
}
