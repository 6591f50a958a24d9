/*
 * Lists the Windows printers and sends raw jobs through the Win32 spooler. Listing asks for the
 * buffer size first and then fills the buffer. Sending opens the printer, starts a document and a
 * page, writes the bytes, then ends and closes them in reverse order. The printer name found by
 * the listing is the address that sending opens.
 */
#include "feature/printing/data/services/printer/raw_print_spooler.h"

#include <windows.h>
#include <winspool.h>

#include <stdexcept>
#include <vector>

namespace zv {

namespace {

std::runtime_error winError(const char *what)
{
    return std::runtime_error(std::string(what) + " (error " + std::to_string(GetLastError()) + ")");
}

// The Win32 print spooler; a job's "RAW" data type bypasses the printer driver.
class WinRawPrintSpooler final : public RawPrintSpooler {
public:
    QList<DiscoveredPrinter> printers() override
    {
        DWORD needed = 0;
        DWORD count = 0;
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
        // This call passes no buffer and only reports in `needed` how many bytes the list takes; 0
        // means there is nothing to list.
        EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        if (needed == 0 || !EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count))
            return {};
        QList<DiscoveredPrinter> out;
        // The strings these records point to lie in `buffer` as well, so they are copied out
        // before it is freed.
        const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            DiscoveredPrinter p;
            p.address = QString::fromWCharArray(info[i].pPrinterName);
            p.name = p.address;
            out.append(p);
        }
        return out;
    }

    void sendRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) override
    {
        std::wstring name = printer.toStdWString();
        std::wstring docName = jobName.toStdWString();
        HANDLE handle = nullptr;
        if (!OpenPrinterW(name.data(), &handle, nullptr))
            throw winError("cannot open the printer");
        DOC_INFO_1W doc{};
        doc.pDocName = docName.data();
        doc.pDatatype = const_cast<LPWSTR>(L"RAW");
        bool ok = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
        DWORD written = 0;
        if (ok) {
            // `written` is compared too, so a short write, say 512 of 4096 bytes, counts as a
            // failure.
            ok = StartPagePrinter(handle) && WritePrinter(handle, const_cast<char *>(bytes.constData()),
                                                          DWORD(bytes.size()), &written)
                 && written == DWORD(bytes.size());
            EndPagePrinter(handle);
            EndDocPrinter(handle);
        }
        const std::runtime_error error = winError("cannot write the job");
        ClosePrinter(handle);
        if (!ok)
            throw error;
    }
};

} // namespace

std::unique_ptr<RawPrintSpooler> RawPrintSpooler::createPlatform()
{
    return std::make_unique<WinRawPrintSpooler>();
}

} // namespace zv
