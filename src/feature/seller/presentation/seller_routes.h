#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace zv {

class Navigator;

// The seller shell's feature pages by route name ("/pos", "/products", "/notifications", ...).
// Each feature registers the builder of its page at start-up; the shell builds them beside
// its rail on the desktop and as full pages on the application's navigator otherwise.
class SellerRoutes {
public:
    // `navigator` is the navigator the page is shown on (the shell's own one on the desktop),
    // for the pages it pushes itself.
    using PageBuilder = std::function<QWidget *(Navigator *navigator, const QVariant &arguments)>;

    static SellerRoutes &shared();

    void registerPage(const QString &routeName, PageBuilder builder);
    bool hasPage(const QString &routeName) const { return m_builders.contains(routeName); }
    // The page of `routeName`, or nullptr while no feature has registered it.
    QWidget *build(const QString &routeName, Navigator *navigator, const QVariant &arguments = {}) const;
    // Forgets every builder (tests start from an empty table).
    void clear() { m_builders.clear(); }

private:
    QHash<QString, PageBuilder> m_builders;
};

} // namespace zv
