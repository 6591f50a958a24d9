#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;

// The exchange rate, riel display and the rate audit log; it loads a currency holder of its own.
class CurrencySettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit CurrencySettingsPage(Navigator *navigator, QWidget *parent = nullptr);
    ~CurrencySettingsPage() override;
};

} // namespace zv
