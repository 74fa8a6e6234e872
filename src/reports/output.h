// Report output: report lines to the screen window (rows 2 to 24, one window
// at a time) or to the parallel printer (page headers, form feeds, the
// printer fault prompt), and the Esc key that cancels a report.
#pragma once

#include <cstdint>
#include <string>

namespace reports {

// Where report lines go: the printer when set, the screen window otherwise.
inline bool ReportToPrinter = false;
// Esc was pressed during the report; later report lines are dropped.
inline bool ReportCancelled = false;
// Abort was answered at a printer fault; nothing more is printed.
inline bool PrinterAborted = false;
// Printer: lines already on the page (header and the empty line under it
// count as 2). Screen: the window row of the next line. NothingOutput before
// the first line (no form feed before the first page); NewPage when the next
// line must start a new page.
constexpr std::uint8_t NothingOutput = 99;
constexpr std::uint8_t NewPage = 66;
inline std::uint8_t ReportLineNo = NothingOutput;
// Printed page number, 0 before the first page. Wider than a byte so that a
// long all-records report never numbers a page 0 again.
inline std::uint16_t ReportPageNo = 0;

constexpr std::size_t ReportWidth = 80;

enum class FaultAnswer { Abort, Retry, Ignore };

// Resets the output state before a report (after the destination is chosen).
void StartReportOutput();
// Ends a printed report's print job; nothing for a report on screen. The
// message of a fault that met the job at its end ("Printer not ready!"),
// or empty.
std::string EndReportOutput();

// Outputs one report line (cut to 80 characters) to the current destination.
// A line beginning with "[END]" ends a section.
void ReportLine(const std::string& text);

// Sends text to the printer character by character, with no line end.
void PrintText(const std::string& text);
// PrintText of text followed by CR LF.
void PrintLine(const std::string& text);
// Asks Abort, Retry or Ignore for a printer fault until answered; Abort also
// sets PrinterAborted.
FaultAnswer PrinterFault(const std::string& cause);

// The header line of the current printed page.
std::string PageHeader();

}  // namespace reports
