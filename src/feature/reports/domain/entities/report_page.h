#pragma once

#include <QList>
#include <QString>

namespace zv {

// One answer of a paged report. Without a "meta" block the page is the one asked for, with one
// page in all and no total.
template <class Record> struct ReportPage {
    QList<Record> records;
    int page = 1;
    int totalPages = 1;
    int total = 0;
    bool operator==(const ReportPage &) const = default;
};

// A further page loading is the paged list's own phase, not a status.
enum class ReportStatus { idle, loading, loaded, error, exporting, exported };

// The channel of the sales and financial reports; `all` is never sent.
enum class SalesChannelFilter { all, online, pos };

inline QString salesChannelName(SalesChannelFilter channel)
{
    switch (channel) {
    case SalesChannelFilter::online: return QStringLiteral("online");
    case SalesChannelFilter::pos: return QStringLiteral("pos");
    case SalesChannelFilter::all: break;
    }
    return QStringLiteral("all");
}

} // namespace zv
