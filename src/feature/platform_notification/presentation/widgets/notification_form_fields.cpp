/*
 * Builds the small widgets that the notification forms are assembled from, so that their look is
 * set in one place. The captioned fields hand back two pointers: the editor is returned for
 * reading and writing, and the box holding caption and editor comes out through `box`, ready for a
 * layout. The other builders return a single widget. Nothing here keeps state or checks input:
 * callers connect signals, fill in the texts and decide when a problem label is seen.
 */
#include "feature/platform_notification/presentation/widgets/notification_form_fields.h"

#include "feature/platform_notification/presentation/widgets/notification_look.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv::notification {

namespace {

const QString kFormFieldCss = QStringLiteral(
    "QLineEdit, QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 8px; padding: 6px 8px; background: #FFFFFF; }"
    "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid #FFB300; }");

// Puts `field` under a small grey caption in a new box. The field may arrive without a parent, as
// it does from lineField() and textField(); the box becomes its owner here, so deleting the box
// deletes the field too.
QWidget *formFieldBox(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = plainLabel(label, box);
    // Text that looks like HTML is shown as written instead of being rendered.
    caption->setTextFormat(Qt::PlainText);
    QFont f = caption->font();
    f.setPixelSize(12);
    caption->setFont(f);
    caption->setStyleSheet(QStringLiteral("color: #616161;"));
    column->addWidget(caption);
    field->setParent(box);
    field->setStyleSheet(kFormFieldCss);
    column->addWidget(field);
    return box;
}

// Clicks, keyboard use and the toggled signal all come from QAbstractButton; this class adds the
// fixed size and the drawing.
class FormSwitch final : public QAbstractButton {
public:
    explicit FormSwitch(QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // The drawing takes its measures from this size: at 48 by 28 the track is 44 by 20 with a
        // corner radius of 10.
        setFixedSize(48, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(2, 4, width() - 4, height() - 8);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? QColor(0xFF, 0xB3, 0x00) : QColor(0xBD, 0xBD, 0xBD));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob is 28 - 4 = 24 wide. Its left edge is at 2 when off and at 48 - 24 - 2 = 22
        // when on, which leaves the same gap at either end.
        const qreal knob = height() - 4;
        const qreal x = isChecked() ? width() - knob - 2 : 2;
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        // The half-pixel inset keeps the one-pixel outline inside the knob's square.
        p.drawEllipse(QRectF(x, 2, knob, knob).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

QLabel *heading(const QString &text, int pixelSize, const QString &colour, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::ExtraBold);
    label->setFont(f);
    // With an empty colour no style sheet is set, and the label keeps the colour of its palette.
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// `box` is written without a check, so it must point to a real variable. Put that box in the
// layout, not the returned field, which already sits inside it.
QLineEdit *lineField(const QString &label, const QString &name, QWidget *parent, QWidget **box)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setMinimumHeight(36);
    *box = formFieldBox(label, field, parent);
    return field;
}

QPlainTextEdit *textField(const QString &label, const QString &name, int lines, QWidget *parent, QWidget **box)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(name);
    // Tab moves on to the next field instead of typing a tab character.
    field->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(field->font()).lineSpacing();
    // Room for `lines` lines of text plus 20 pixels: a line spacing of 16 and 3 lines give 68.
    // Longer text scrolls inside the field.
    field->setFixedHeight(lineHeight * lines + 20);
    *box = formFieldBox(label, field, parent);
    return field;
}

QLabel *fieldProblem(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    // Starts hidden with no text; the caller sets the text and shows or hides the label.
    label->hide();
    return label;
}

QPushButton *destinationMenu(QWidget *parent, std::function<void(const QString &)> chosen)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("destinationMenu"));
    button->setIcon(SvgIcon::icon(QStringLiteral("add_link"), QColor(0x61, 0x61, 0x61), 20));
    button->setToolTip(QStringLiteral("Insert destination"));
    button->setFixedSize(40, 36);
    button->setFlat(true);
    // QPushButton::setMenu() takes no ownership, so the button is made the menu's parent.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("destinationMenuList"));
    for (const QString &destination : deepLinkDestinations()) {
        QAction *action = menu->addAction(destination);
        // Both captures are copies, because the loop variable and the parameter are gone by the
        // time an entry is clicked. An entry such as "product?id=" is passed on as it is, with the
        // id still to be added.
        QObject::connect(action, &QAction::triggered, button, [chosen, destination] { chosen(destination); });
    }
    button->setMenu(menu);
    button->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

// Each chip toggles on its own; if just one of several may be checked, the caller has to group
// them.
QPushButton *chip(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 12px; padding: 4px 10px; border: 1px solid #BDBDBD; border-radius: 8px; background: #FFFFFF; }"
        "QPushButton:checked { background: #FFECB3; border-color: #FFB300; }"));
    return button;
}

QPushButton *segment(const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // An empty icon name gives a segment with text alone.
    if (!icon.isEmpty())
        button->setIcon(SvgIcon::icon(icon, QColor(0x42, 0x42, 0x42), 16));
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 4px 12px; border: 1px solid #9E9E9E; background: #FFFFFF; }"
        "QPushButton:checked { background: #FFECB3; font-weight: 600; }"));
    return button;
}

// Returned as QAbstractButton because FormSwitch is local to this file; isChecked() and toggled()
// are enough to use it.
QAbstractButton *toggle(const QString &name, QWidget *parent)
{
    auto *button = new FormSwitch(parent);
    button->setObjectName(name);
    return button;
}

} // namespace zv::notification
