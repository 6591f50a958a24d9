#pragma once

#include "shared/widgets/bottom_sheet.h"

#include <QList>
#include <QString>

class QLabel;

namespace zv {

// A language the shell offers, in display order.
struct OfferedLanguage {
    QString code;      // "en", "km"
    const char *nameKey; // translation key of its name
    QString label;     // "EN", "KM"
};
const QList<OfferedLanguage> &offeredLanguages();
// The languages a picker lists now: the offered ones, and Arabic while the interface is in
// Arabic (a desktop set to it), so that the current language is always listed and marked.
QList<OfferedLanguage> languagesToList();

// True when both name the same language, whatever their country parts ("en" and "en_AU").
bool isSameLanguage(const QString &a, const QString &b);

// Switches the interface to `code`: the texts, the locale service and the stored choice, then
// tells every window to retranslate. Choosing the current language changes nothing.
void changeInterfaceLanguage(const QString &code);

// The language switcher of the seller page: a tile per offered language, the current one
// marked. Choosing the current language only closes the sheet.
class LanguageSheet final : public BottomSheet {
    Q_OBJECT
public:
    explicit LanguageSheet(QWidget *anchor);
    ~LanguageSheet() override;

    // Opens a sheet over the anchor's window; it deletes itself once closed.
    static LanguageSheet *showFor(QWidget *anchor);

protected:
    void changeEvent(QEvent *event) override;

private:
    void choose(const QString &code);
    void refresh();

    QLabel *m_title;
    QList<QWidget *> m_tiles;
};

} // namespace zv
