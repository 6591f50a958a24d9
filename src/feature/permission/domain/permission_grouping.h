#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

// Every permission list of the staff and role pages is grouped by resource and ordered by
// one rule; the record and group types differ, so the rule is written once as a template.
namespace zv::permission_groups {

// Rank of an action, looked up in lower case without trimming: read-like 0, create-like 1,
// update-like 2, delete-like 3, anything else 4.
int permissionOrder(const QString &action);
// Exactly 24 hexadecimal digits once trimmed: an id the service can assign.
bool isAssignableId(const QString &id);
// Both texts in lower case, compared by UTF-16 code unit; a prefix sorts first.
int compareIgnoreCase(const QString &a, const QString &b);
// The resource with its first character in upper case.
QString groupTitle(const QString &resource);
// The ids to send for a permission set: trimmed, and only the assignable ones.
QStringList assignableIds(const QStringList &ids);

namespace detail {
struct SortKeys {
    QString resource; // trimmed, lower case
    QString module;
    QString action;
    QString code;
    int rank = 4;
};
template <class P> SortKeys sortKeysOf(const P &p)
{
    return SortKeys{p.resource.trimmed().toLower(), p.module.trimmed().toLower(), p.action.trimmed().toLower(),
                    p.permission.trimmed().toLower(), permissionOrder(p.action)};
}
// Sorted positions of `keys` by `less`.
template <class Less> std::vector<int> sortedOrder(const std::vector<SortKeys> &keys, Less less)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[a], keys[b]); });
    return order;
}
} // namespace detail

// Groups by resource (trimmed, lower case), in ascending order of that key. Inside a group
// the permissions follow action rank, action, module and code; `modules` holds the distinct
// non-empty module names in lower case, sorted. `Group` needs the members resource,
// permissions and modules.
template <class Group, class P> QList<Group> groupByResource(const QList<P> &input)
{
    QList<Group> out;
    if (input.isEmpty())
        return out;
    std::vector<detail::SortKeys> keys;
    keys.reserve(input.size());
    for (const P &p : input)
        keys.push_back(detail::sortKeysOf(p));
    const std::vector<int> order = detail::sortedOrder(keys, [](const detail::SortKeys &a, const detail::SortKeys &b) {
        if (const int c = compareIgnoreCase(a.resource, b.resource))
            return c < 0;
        if (const int c = compareIgnoreCase(a.module, b.module))
            return c < 0;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return compareIgnoreCase(a.code, b.code) < 0;
    });

    std::vector<int> open;
    QString openKey;
    auto flush = [&] {
        if (open.empty())
            return;
        std::stable_sort(open.begin(), open.end(), [&](int a, int b) {
            const detail::SortKeys &x = keys[a];
            const detail::SortKeys &y = keys[b];
            if (x.rank != y.rank)
                return x.rank < y.rank;
            if (const int c = compareIgnoreCase(x.action, y.action))
                return c < 0;
            if (const int c = compareIgnoreCase(x.module, y.module))
                return c < 0;
            return compareIgnoreCase(x.code, y.code) < 0;
        });
        Group group;
        group.resource = openKey;
        QSet<QString> seen;
        for (int i : open) {
            group.permissions.append(input[i]);
            const QString &module = keys[i].module;
            if (!module.isEmpty() && !seen.contains(module)) {
                seen.insert(module);
                group.modules.append(module);
            }
        }
        std::sort(group.modules.begin(), group.modules.end(),
                  [](const QString &a, const QString &b) { return compareIgnoreCase(a, b) < 0; });
        out.append(std::move(group));
        open.clear();
    };
    for (int i : order) {
        if (!open.empty() && keys[i].resource != openKey)
            flush();
        if (open.empty())
            openKey = keys[i].resource;
        open.push_back(i);
    }
    flush();
    return out;
}

} // namespace zv::permission_groups
