#pragma once

#include <QLineEdit>

#include <functional>

namespace zv {

// A US-dollar amount typed as digits and one decimal point, at most two decimals. Every edit
// reports the amount: an empty entry is 0, an entry that cannot be read reports nothing.
// Enter runs the submit action.
class PlainAmountEntry final : public QLineEdit {
public:
    explicit PlainAmountEntry(QWidget *parent = nullptr);

    void setOnChanged(std::function<void(double)> onChanged) { m_onChanged = std::move(onChanged); }
    void setOnSubmit(std::function<void()> onSubmit) { m_onSubmit = std::move(onSubmit); }

private:
    std::function<void(double)> m_onChanged;
    std::function<void()> m_onSubmit;
};

} // namespace zv
