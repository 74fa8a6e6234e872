#include "reports/output.h"

#include "platform/platform.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace reports {

namespace {

constexpr int PageLines = 60;        // a line past this starts a new page
constexpr int SectionPageLines = 50;  // a section ending past this ends the page
constexpr int FirstWindowRow = 2;
constexpr int LastWindowRow = 24;
constexpr char FormFeed = '\f';

bool IsSectionEnd(const std::string& text) { return text.rfind("[END]", 0) == 0; }

// Printer writes of a report stop for good once the user aborted.
void PrintUnlessAborted(const std::string& text) {
    if (!PrinterAborted) PrintLine(text);
}

void StartPage() {
    ++ReportPageNo;
    if (ReportLineNo != NothingOutput && !PrinterAborted) PrintText(std::string(1, FormFeed));
    PrintUnlessAborted(PageHeader());
    ReportLineNo = 2;
    PrintUnlessAborted("");
}

void PrinterReportLine(const std::string& text) {
    if (ReportLineNo > PageLines) StartPage();
    PrintUnlessAborted(text);
    if (ui::PollEscape()) ReportCancelled = true;
    ++ReportLineNo;
    if (IsSectionEnd(text)) {
        PrintUnlessAborted("");
        ++ReportLineNo;
        if (ReportLineNo > SectionPageLines) ReportLineNo = NewPage;
    }
}

void ScreenReportLine(const std::string& text) {
    if (ReportLineNo > LastWindowRow) ReportLineNo = FirstWindowRow;
    ui::WriteAt(ReportLineNo, 1, store::PadRight(text, ReportWidth), ui::StandardAttr);
    if (IsSectionEnd(text) && ReportLineNo + 1 <= LastWindowRow) {
        for (int row = ReportLineNo + 1; row <= LastWindowRow; ++row)
            ui::WriteAt(row, 1, store::FillString(' ', ReportWidth), ui::BackgroundColor);
        ReportLineNo = LastWindowRow;
    }
    ++ReportLineNo;
    if (ReportLineNo > LastWindowRow) ui::WaitKey();
    // The key of the last pause decides; the report frame sets it to "Y" first.
    if (ui::LastKey == ui::key::Esc && !ui::IsExtendedKey) ReportCancelled = true;
}

const char* FaultCause(std::uint8_t status) {
    if (status & platform::PrinterOutOfPaper) return "out of paper!";
    if (status & platform::PrinterNotReady) return "not ready!";
    return nullptr;
}

}  // namespace

void StartReportOutput() {
    ReportPageNo = 0;
    ReportLineNo = NothingOutput;
    ReportCancelled = false;
    PrinterAborted = false;
}

std::string EndReportOutput() {
    if (!ReportToPrinter) return {};
    // A spooler that hung over the end of the job was stopped; the job went
    // to the printer file.
    const char* cause = FaultCause(platform::Current->EndPrintJob());
    return cause ? std::string("Printer ") + cause : std::string();
}

void ReportLine(const std::string& text) {
    std::string line = store::Cut(text, ReportWidth);
    if (ReportCancelled) return;
    if (ReportToPrinter)
        PrinterReportLine(line);
    else
        ScreenReportLine(line);
}

void PrintText(const std::string& text) {
    PrinterAborted = false;
    for (char c : text) {
        for (;;) {
            const char* cause = FaultCause(platform::Current->PrintByte(static_cast<std::uint8_t>(c)));
            if (!cause) break;
            FaultAnswer answer = PrinterFault(cause);
            if (answer == FaultAnswer::Abort) return;
            if (answer == FaultAnswer::Ignore) break;
        }
    }
}

// One call, so that an Abort inside the text also keeps back the line end.
void PrintLine(const std::string& text) { PrintText(text + "\r\n"); }

FaultAnswer PrinterFault(const std::string& cause) {
    for (;;) {
        ui::ShowError("Printer " + cause + " <A>bort, <R>etry, <I>gnore?");
        ui::WaitKey();
        if (ui::IsExtendedKey) continue;
        switch (ui::LastKey) {
            case 'A':
            case 'a': PrinterAborted = true; return FaultAnswer::Abort;
            case 'R':
            case 'r': return FaultAnswer::Retry;
            case 'I':
            case 'i': return FaultAnswer::Ignore;
            default: break;
        }
    }
}

std::string PageHeader() {
    return ui::DateText() + store::FillString(' ', 5) + ui::TimeText() + store::FillString(' ', 10) + "VELMORA" +
           store::FillString(' ', 10) + "Page " + std::to_string(ReportPageNo);
}

}  // namespace reports
