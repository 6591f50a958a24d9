#pragma once

#include <QWidget>

#include <functional>

namespace zv {

class Navigator;

// The seller page until the shell is built: one entry, "Point of sale", which asks for a
// shift (terminal and opening float) and then opens the selling screen.
class SellerPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit SellerPlaceholderPage(Navigator *navigator, QWidget *parent = nullptr);
    ~SellerPlaceholderPage() override;

    void openPointOfSale();

private:
    Navigator *m_navigator;
    bool m_opening = false;
};

// Makes "/seller" lead to the placeholder seller page.
void registerSellerPlaceholderPage(std::function<Navigator *()> navigator);

} // namespace zv
