# A manual page with @PROJECT_VERSION@ of its title line made the version:
#   cmake -DPAGE=man/x.1 -DOUT=build/man/x.1 -DVERSION=1.0 -P manpage.cmake
# (Not configure_file: the pages hold other words between @ signs, such as
# the xref @I1@.)
file(READ ${PAGE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
file(WRITE ${OUT} "${text}")
