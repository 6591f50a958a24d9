#include "feature/printing/data/services/printer/raw_print_spooler.h"

#include <cups/cups.h>

#include <stdexcept>

namespace zv {

namespace {

QString option(const cups_dest_t &dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

std::runtime_error cupsError(const char *what)
{
    return std::runtime_error(std::string(what) + ": " + cupsLastErrorString());
}

// The CUPS destinations as installed printers; each queue's name is its address.
class CupsRawPrintSpooler final : public RawPrintSpooler {
public:
    QList<DiscoveredPrinter> printers() override
    {
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        QList<DiscoveredPrinter> out;
        for (int i = 0; i < count; ++i) {
            const cups_dest_t &dest = dests[i];
            if (dest.instance)
                continue;
            DiscoveredPrinter p;
            p.address = QString::fromUtf8(dest.name);
            p.name = option(dest, "printer-info");
            if (p.name.isEmpty())
                p.name = p.address;
            out.append(p);
        }
        cupsFreeDests(count, dests);
        return out;
    }

    void sendRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) override
    {
        const QByteArray queue = printer.toUtf8();
        const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), jobName.toUtf8().constData(), 0, nullptr);
        if (jobId <= 0)
            throw cupsError("cannot create the job");
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), jobId, "raw", CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
            throw cupsError("cannot start the document");
        }
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
            throw cupsError("cannot write the job");
        }
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
            throw cupsError("the job was not accepted");
    }
};

} // namespace

std::unique_ptr<RawPrintSpooler> RawPrintSpooler::createPlatform()
{
    return std::make_unique<CupsRawPrintSpooler>();
}

} // namespace zv
