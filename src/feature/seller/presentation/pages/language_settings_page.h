#pragma once

#include <QList>
#include <QWidget>

namespace zv {

class CustomAppBar;
class Navigator;

// The "/language" page: the offered languages, the current one checked. Choosing a row applies
// it (choosing the current one changes nothing) and closes the page.
class LanguageSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSettingsPage(Navigator *navigator, QWidget *parent = nullptr);
    ~LanguageSettingsPage() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void choose(const QString &code);
    void refresh();

    Navigator *m_navigator;
    CustomAppBar *m_bar;
    QList<QWidget *> m_rows;
};

} // namespace zv
