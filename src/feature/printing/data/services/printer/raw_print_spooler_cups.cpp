/*
 * Lists CUPS queues and submits raw jobs to them through functions looked up in libcups at run
 * time. Both spooler methods first fetch a shared table of function pointers, filled once per
 * process, and throw if the library or one of its functions is missing. A job then goes through a
 * fixed sequence on the default CUPS connection: create the job, start one raw document, write the
 * bytes, finish the document.
 */
#include "feature/printing/data/services/printer/raw_print_spooler.h"

#include <QLibrary>

#include <cups/cups.h>

#include <stdexcept>
#include <type_traits>

namespace zv {

namespace {

// libcups and the TLS library it links are loaded by the first spooler call (on a print
// worker), not with the console: a console that never lists or prints to a spooler queue
// never maps them.
struct CupsLibrary {
    bool loaded = false;
    const char *(*getOption)(const char *, int, cups_option_t *) = nullptr;
    const char *(*lastErrorString)() = nullptr;
    int (*getDests2)(http_t *, cups_dest_t **) = nullptr;
    void (*freeDests)(int, cups_dest_t *) = nullptr;
    int (*createJob)(http_t *, const char *, const char *, int, cups_option_t *) = nullptr;
    http_status_t (*startDocument)(http_t *, const char *, int, const char *, const char *, int) = nullptr;
    ipp_status_t (*cancelJob2)(http_t *, const char *, int, int) = nullptr;
    http_status_t (*writeRequestData)(http_t *, const char *, size_t) = nullptr;
    ipp_status_t (*finishDocument)(http_t *, const char *) = nullptr;
};

// The static is filled by the first caller while other threads wait for it. A failed load is
// remembered too, so later calls throw again without another try.
const CupsLibrary &spoolerCups()
{
    static const CupsLibrary cups = [] {
        CupsLibrary c;
        static QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return c;
        bool all = true;
        // Casts the looked-up address to the slot's own pointer type, so each slot above must
        // match the C signature of its function. One missing name leaves the whole table marked as
        // not loaded.
        const auto bind = [&all](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            all = all && slot != nullptr;
        };
        bind(c.getOption, "cupsGetOption");
        bind(c.lastErrorString, "cupsLastErrorString");
        bind(c.getDests2, "cupsGetDests2");
        bind(c.freeDests, "cupsFreeDests");
        bind(c.createJob, "cupsCreateJob");
        bind(c.startDocument, "cupsStartDocument");
        bind(c.cancelJob2, "cupsCancelJob2");
        bind(c.writeRequestData, "cupsWriteRequestData");
        bind(c.finishDocument, "cupsFinishDocument");
        c.loaded = all;
        return c;
    }();
    if (!cups.loaded)
        throw std::runtime_error("the print spooler library (libcups) could not be loaded");
    return cups;
}

// A missing option comes back null and becomes an empty string, which the caller tests for.
QString option(const cups_dest_t &dest, const char *name)
{
    return QString::fromUtf8(spoolerCups().getOption(name, dest.num_options, dest.options));
}

std::runtime_error cupsError(const char *what)
{
    return std::runtime_error(std::string(what) + ": " + spoolerCups().lastErrorString());
}

// The CUPS destinations as installed printers; each queue's name is its address.
class CupsRawPrintSpooler final : public RawPrintSpooler {
public:
    QList<DiscoveredPrinter> printers() override
    {
        const CupsLibrary &cups = spoolerCups();
        cups_dest_t *dests = nullptr;
        const int count = cups.getDests2(CUPS_HTTP_DEFAULT, &dests);
        QList<DiscoveredPrinter> out;
        for (int i = 0; i < count; ++i) {
            const cups_dest_t &dest = dests[i];
            // A saved instance shares its queue's name, so listing it would give two printers with
            // one address.
            if (dest.instance)
                continue;
            DiscoveredPrinter p;
            p.address = QString::fromUtf8(dest.name);
            p.name = option(dest, "printer-info");
            if (p.name.isEmpty())
                p.name = p.address;
            out.append(p);
        }
        // The strings were copied into `out`, so the CUPS array can be freed here.
        cups.freeDests(count, dests);
        return out;
    }

    void sendRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) override
    {
        const CupsLibrary &cups = spoolerCups();
        const QByteArray queue = printer.toUtf8();
        const int jobId = cups.createJob(CUPS_HTTP_DEFAULT, queue.constData(), jobName.toUtf8().constData(), 0, nullptr);
        if (jobId <= 0)
            throw cupsError("cannot create the job");
        // The final 1 marks this as the job's last document. CONTINUE means the server is ready
        // for the bytes.
        if (cups.startDocument(CUPS_HTTP_DEFAULT, queue.constData(), jobId, "raw", CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            // The job already exists in the queue, so it is cancelled rather than left there
            // without a document.
            cups.cancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
            throw cupsError("cannot start the document");
        }
        if (cups.writeRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
            // The open request is ended first, because the cancel goes out on the same connection.
            cups.finishDocument(CUPS_HTTP_DEFAULT, queue.constData());
            cups.cancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
            throw cupsError("cannot write the job");
        }
        if (cups.finishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
            throw cupsError("the job was not accepted");
    }
};

} // namespace

std::unique_ptr<RawPrintSpooler> RawPrintSpooler::createPlatform()
{
    return std::make_unique<CupsRawPrintSpooler>();
}

} // namespace zv
