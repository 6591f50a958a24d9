/*
 * Shows the language picker as a bottom sheet and carries out the switch. Each tile hands its code
 * to choose(), which closes the sheet at once for the current language and otherwise goes through
 * changeInterfaceLanguage(), where the locale service is updated before the change is broadcast.
 * The Translator is the source of the current language: refresh() reads it again at the end of
 * construction and on a LanguageChange event, so texts, marks and colours follow a switch while
 * the sheet is still open.
 */
#include "feature/seller/presentation/widgets/language_sheet.h"

#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QLabel *plainText(QWidget *parent, const TextStyle &style)
{
    auto *label = plainLabel(parent);
    label->setFont(style.font());
    // Clicks on the text fall through to the widget underneath; a tile relies on this to receive
    // taps that land on its labels.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void languageSheetSetTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// One language: its short label, its name and the mark (or an empty square of the mark's size).
class LanguageTile final : public QWidget {
public:
    LanguageTile(const OfferedLanguage &language, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_language(language), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("language_tile_") + language.code);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(60);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 0, 18, 0);
        row->setSpacing(14);
        m_short = plainText(this, TextStyle{18, 1.2, 700, 0, {}});
        m_short->setText(language.label);
        m_short->setFixedWidth(34);
        m_name = plainText(this, TextStyle{16, 1.3, 600, 0, {}});
        m_mark = plainLabel(this);
        m_mark->setObjectName(QStringLiteral("languageTileMark"));
        m_mark->setFixedSize(20, 20);
        row->addWidget(m_short);
        row->addWidget(m_name, 1);
        row->addWidget(m_mark);
        refresh();
    }

    // Reads the theme and the current language again, so it serves both as first setup and as the
    // update after a switch. The name comes from nativeName(), not from the language's nameKey.
    void refresh()
    {
        const ColorScheme &s = AppTheme::current().scheme();
        m_selected = isSameLanguage(Translator::instance().language(), m_language.code);
        setProperty("selected", m_selected);
        m_name->setText(Translator::nativeName(m_language.code));
        const QColor foreground = m_selected ? s.onPrimaryContainer : s.onSurface;
        languageSheetSetTextColor(m_name, foreground);
        languageSheetSetTextColor(m_short, foreground);
        m_mark->setPixmap(m_selected ? SvgIcon::pixmap(QStringLiteral("check_circle"), s.primary, 20, devicePixelRatioF())
                                     : QPixmap());
        m_mark->setProperty("marked", m_selected);
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still be inside the tile, so dragging off it cancels the tap. The
        // callback comes last because it can close the sheet that owns this tile.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_selected ? s.primary : s.outlineVariant, m_selected ? 1.6 : 1.0));
        painter.setBrush(m_selected ? s.primaryContainer : s.surfaceContainerHighest);
        // The 1 px inset leaves room for the outer half of the border, at most 0.8 px of the 1.6
        // px pen, which the widget's edge would otherwise clip.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }

private:
    OfferedLanguage m_language;
    std::function<void()> m_onTap;
    QLabel *m_short;
    QLabel *m_name;
    QLabel *m_mark;
    // Cached by refresh() for paintEvent(), so the fill and border agree with the mark and text
    // colours set at the same time.
    bool m_selected = false;
};

} // namespace

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const QList<OfferedLanguage> &offeredLanguages()
{
    static const QList<OfferedLanguage> languages{
        {QStringLiteral("en"), "language.english", QStringLiteral("EN")},
        {QStringLiteral("km"), "language.khmer", QStringLiteral("KM")},
    };
    return languages;
}

QList<OfferedLanguage> languagesToList()
{
    // A copy, so that appending Arabic leaves the shared list as it is.
    QList<OfferedLanguage> languages = offeredLanguages();
    if (isSameLanguage(Translator::instance().language(), QStringLiteral("ar")))
        languages.append({QStringLiteral("ar"), "language.arabic", QStringLiteral("AR")});
    return languages;
}

// Compares only the language part QLocale parses. A name it cannot parse becomes the C locale, so
// two such names count as the same.
bool isSameLanguage(const QString &a, const QString &b)
{
    return QLocale(a).language() == QLocale(b).language();
}

void changeInterfaceLanguage(const QString &code)
{
    // Read before updateLocale(), since the broadcast needs the language being left. Going from
    // "en_AU" to "en" still updates the locale, but counts as unchanged and broadcasts nothing.
    const QString from = Translator::instance().language();
    const bool changed = !isSameLanguage(from, code);
    LocaleService::instance().updateLocale(QLocale(code));
    if (changed)
        broadcastLanguageChange(from);
}

LanguageSheet::LanguageSheet(QWidget *anchor) : BottomSheet(anchor, true, 560)
{
    setObjectName(QStringLiteral("languageSheet"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *header = new QHBoxLayout;
    m_title = plainText(this, TextStyle{22, 1.3, 700, 0, s.onSurface});
    m_title->setObjectName(QStringLiteral("languageSheetTitle"));
    languageSheetSetTextColor(m_title, s.onSurface);
    header->addWidget(m_title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("languageSheetClose"));
    close->setAutoRaise(true);
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), s.onSurfaceVariant, 22));
    close->setIconSize(QSize(22, 22));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &LanguageSheet::reject);
    header->addWidget(close);
    column()->addLayout(header);
    for (const OfferedLanguage &language : languagesToList()) {
        // Copied for the callback, which outlives the temporary list this loop runs over.
        const QString code = language.code;
        auto *tile = new LanguageTile(language, [this, code] { choose(code); }, this);
        m_tiles.append(tile);
        column()->addWidget(tile);
    }
    refresh();
}

LanguageSheet::~LanguageSheet() = default;

LanguageSheet *LanguageSheet::showFor(QWidget *anchor)
{
    auto *sheet = new LanguageSheet(anchor);
    sheet->open();
    return sheet;
}

void LanguageSheet::choose(const QString &code)
{
    if (isSameLanguage(Translator::instance().language(), code)) {
        finish();
        return;
    }
    // Retranslating may close or destroy the sheet before the call returns. The pointer is tested
    // first, because isVisible() already needs a living object, and a sheet that is no longer
    // visible is not finished again.
    QPointer<LanguageSheet> self(this);
    changeInterfaceLanguage(code);
    if (self && isVisible())
        finish();
}

void LanguageSheet::refresh()
{
    m_title->setText(t("language.title"));
    // The list holds plain QWidget pointers because LanguageTile is local to this source; the cast
    // holds as long as nothing but tiles is appended.
    for (QWidget *tile : std::as_const(m_tiles))
        static_cast<LanguageTile *>(tile)->refresh();
    // The button is not kept as a member, so this name must match the one set in the constructor.
    if (auto *close = findChild<QToolButton *>(QStringLiteral("languageSheetClose")))
        close->setToolTip(t("common.close"));
}

void LanguageSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    BottomSheet::changeEvent(event);
}

} // namespace zv
