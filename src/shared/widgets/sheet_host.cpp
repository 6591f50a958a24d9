#include "shared/widgets/sheet_host.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/unsaved_input.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

const char *const kLayerName = "sheetLayer";

bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

// Closes `dialog` once its input may go (the user said Discard), if it is still there.
std::function<void()> rejectLater(QDialog *dialog)
{
    return [dialog = QPointer<QDialog>(dialog)] {
        if (dialog && dialog->isVisible())
            dialog->reject();
    };
}

bool isDismissable(const QDialog *dialog)
{
    if (const auto *sheet = qobject_cast<const BottomSheet *>(dialog))
        return sheet->isDismissable();
    const QVariant flag = dialog->property("dismissable");
    return !flag.isValid() || flag.toBool();
}

bool takesTyping(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget);
}

// A row that is only buttons (and the labels or spaces between them): it stays below a body
// that scrolls.
bool holdsOnlyButtons(QLayoutItem *item)
{
    if (QWidget *widget = item->widget()) {
        if (qobject_cast<QDialogButtonBox *>(widget) || qobject_cast<QPushButton *>(widget))
            return true;
        const auto inputs = widget->findChildren<QWidget *>();
        bool anyButton = false;
        for (QWidget *child : inputs) {
            if (takesTyping(child))
                return false;
            anyButton = anyButton || qobject_cast<QPushButton *>(child);
        }
        return anyButton && widget->sizeHint().height() < 120;
    }
    if (QLayout *layout = item->layout()) {
        bool anyButton = false;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *inner = layout->itemAt(i);
            if (inner->spacerItem())
                continue;
            if (QWidget *widget = inner->widget()) {
                if (takesTyping(widget))
                    return false;
                anyButton = anyButton || qobject_cast<QAbstractButton *>(widget) || holdsOnlyButtons(inner);
            } else if (inner->layout()) {
                if (!holdsOnlyButtons(inner))
                    return false;
                anyButton = true;
            }
        }
        return anyButton;
    }
    return false;
}

// The column a dialog's content is laid out in: its own layout, or the one of the single frame
// its layout holds (a card around the content).
QBoxLayout *contentColumn(QWidget *widget)
{
    auto *column = qobject_cast<QBoxLayout *>(widget->layout());
    for (int depth = 0; column && depth < 3; ++depth) {
        if (column->direction() != QBoxLayout::TopToBottom)
            return nullptr;
        int widgets = 0;
        QWidget *only = nullptr;
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget *w = column->itemAt(i)->widget()) {
                ++widgets;
                only = w;
            } else if (column->itemAt(i)->layout()) {
                widgets += 2;
            }
        }
        auto *inner = widgets == 1 && only ? qobject_cast<QBoxLayout *>(only->layout()) : nullptr;
        if (!inner || qobject_cast<QScrollArea *>(only))
            return column;
        column = inner;
    }
    return column;
}

QWidget *firstFocusTarget(QDialog *dialog)
{
    QWidget *button = nullptr;
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (!dialog->isAncestorOf(w))
            continue;
        if (!w->isVisibleTo(dialog) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (takesTyping(w) && !(qobject_cast<QLineEdit *>(w) && static_cast<QLineEdit *>(w)->isReadOnly()))
            return w;
        if (!button)
            button = w;
    }
    if (QPushButton *main = SheetHost::defaultButton(dialog))
        return main;
    return button;
}

class SheetLayer;

// Every layer up, oldest first (interface thread only): asked on each Esc, so no widget search.
QList<SheetLayer *> &liveLayers()
{
    static QList<SheetLayer *> layers;
    return layers;
}

// The overlay one dialog lies on. It covers the content of the window and dims it.
class SheetLayer final : public QWidget {
public:
    SheetLayer(QWidget *anchor, QDialog *dialog)
        : QWidget(anchor), m_dialog(dialog), m_dialogObject(dialog), m_owner(dialog->parentWidget()),
          m_ownFlags(dialog->windowFlags()), m_ownSize(dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : QSize())
    {
        setObjectName(QString::fromLatin1(kLayerName));
        liveLayers().append(this);
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(anchor->rect());
        anchor->installEventFilter(this);
        m_opener = m_owner && !m_owner->isWindow() ? m_owner.data() : QApplication::focusWidget();
        if (m_opener && m_opener->window() != anchor->window())
            m_opener = nullptr;
        // The dialog went with the page that opened it before; it still does.
        if (m_owner)
            connect(m_owner.data(), &QObject::destroyed, this, [this] {
                if (m_dialog)
                    delete m_dialog.data();
            });
        connect(dialog, &QObject::destroyed, this, [this] { deleteLater(); });
    }

    ~SheetLayer() override { liveLayers().removeOne(this); }

    QDialog *dialog() const { return m_dialog; }

    // Watches the dialog once it lies on the layer: the hide that moved it here is no close.
    void adopt() { m_dialog->installEventFilter(this); }

    void place()
    {
        if (!m_dialog || m_dialog->parentWidget() != this)
            return;
        if (auto *sheet = qobject_cast<BottomSheet *>(m_dialog.data())) {
            sheet->place();
            return;
        }
        const QRect room = area().marginsRemoved(QMargins(SheetHost::kMargin, SheetHost::kMargin, SheetHost::kMargin,
                                                           SheetHost::kMargin));
        if (room.isEmpty())
            return;
        QSize want = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
        if (m_ownSize.isValid())
            want = want.expandedTo(m_ownSize);
        want = want.expandedTo(m_dialog->minimumSize());
        const int w = std::min(want.width(), room.width());
        int h = m_dialog->hasHeightForWidth() ? std::max(m_dialog->heightForWidth(w), want.height()) : want.height();
        if (h > room.height() && !m_scrolls) {
            m_scrolls = true;
            if (QBoxLayout *column = contentColumn(m_dialog); column && SheetHost::scrollBody(column)) {
                m_dialog->layout()->activate();
                h = room.height();
            }
        }
        h = std::min(h, room.height());
        const int x = room.left() + (room.width() - w) / 2;
        int y = m_placed ? m_dialog->y() : room.top() + (room.height() - h) / 2;
        // Grown past the foot of the room: only then does the top give way.
        y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - h));
        m_placed = true;
        m_placing = true;
        m_dialog->setMinimumSize(m_dialog->minimumSize().boundedTo(QSize(w, h)));
        m_dialog->setGeometry(x, y, w, h);
        m_placing = false;
    }

    // Where the dialog lies: over the page that opened it (not the rail beside it) when the page
    // has the room, else over the whole content. The backdrop covers all of it either way.
    QRect area() const
    {
        const QRect all = rect();
        QWidget *page = nullptr;
        if (m_opener)
            Navigator::holding(m_opener, &page);
        if (!page || !m_dialog || !page->isVisible() || !parentWidget()->isAncestorOf(page))
            return all;
        const QRect pageRect = QRect(page->mapTo(parentWidget(), QPoint(0, 0)), page->size()).intersected(all);
        const int needed = std::max(m_dialog->minimumSizeHint().width(), std::min(m_dialog->sizeHint().width(), 480));
        if (pageRect.width() < needed + 2 * SheetHost::kMargin)
            return all;
        return QRect(pageRect.left(), all.top(), pageRect.width(), all.height());
    }

    void queuePlace()
    {
        if (m_placeQueued)
            return;
        m_placeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_placeQueued = false;
                place();
            },
            Qt::QueuedConnection);
    }

    // A dialog that was hidden goes back to its owner as it was, to be shown again or deleted.
    void release()
    {
        if (!m_dialog || m_dialog->parentWidget() != this) {
            deleteLater();
            return;
        }
        if (!m_dialog->isHidden())
            return;
        m_dialog->removeEventFilter(this);
        m_dialog->setParent(m_owner, m_ownFlags);
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor scrim = AppTheme::current().scheme().scrim;
        scrim.setAlphaF(0.32);
        p.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_dialog && event->button() == Qt::LeftButton && isDismissable(m_dialog))
            m_pressedOutside = true;
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        const bool close = m_pressedOutside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
                           && (!m_dialog || !m_dialog->geometry().contains(event->position().toPoint()));
        m_pressedOutside = false;
        if (close && m_dialog && isDismissable(m_dialog) && dialogMayClose(m_dialog, rejectLater(m_dialog)))
            m_dialog->reject();
    }

    void wheelEvent(QWheelEvent *event) override { event->accept(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        } else if (watched == m_dialogObject) {
            switch (event->type()) {
            case QEvent::LayoutRequest:
                queuePlace();
                break;
            case QEvent::Resize:
                // Resized by its own code: that is the size it wants, kept inside the room.
                if (!m_placing && !qobject_cast<BottomSheet *>(m_dialog.data())) {
                    m_ownSize = m_dialog->size();
                    queuePlace();
                }
                break;
            case QEvent::Hide:
                QMetaObject::invokeMethod(this, [this] { release(); }, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_dialog;
    // For comparisons while the dialog is being destroyed, when it is no dialog any more.
    const QObject *m_dialogObject;
    QPointer<QWidget> m_owner;
    // What the dialog was opened from: its owner, or what had the focus when it was opened from
    // the window itself.
    QPointer<QWidget> m_opener;
    Qt::WindowFlags m_ownFlags;
    QSize m_ownSize;
    bool m_placed = false;
    bool m_scrolls = false;
    bool m_placeQueued = false;
    bool m_placing = false;
    bool m_pressedOutside = false;
};

QList<SheetLayer *> layersOf(const QWidget *window)
{
    QList<SheetLayer *> layers;
    if (!window)
        return layers;
    for (SheetLayer *layer : std::as_const(liveLayers()))
        if (layer->window() == window && layer->isVisible() && layer->dialog() && layer->dialog()->isVisible())
            layers.append(layer);
    return layers;
}

// Where the dialogs of `window` are laid: over its content, not its menu or status bars.
QWidget *anchorIn(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// Qt's private print and page setup dialogs go by these class names.
bool isSystemDialogClass(const QObject *object)
{
    static const char *const kinds[] = {"QFileDialog", "QAbstractPrintDialog", "QPrintDialog", "QPageSetupDialog",
                                        "QPrintPreviewDialog", "QColorDialog", "QFontDialog", "QPrintPropertiesDialog",
                                        "QUnixPrintWidget", "QPrintPreviewWidget"};
    for (const char *kind : kinds)
        if (object->inherits(kind))
            return true;
    const QByteArray name(object->metaObject()->className());
    return name.startsWith("QPrint") || name.startsWith("QPageSetup") || name.startsWith("QUnixPrint")
           || name.startsWith("QCups");
}

} // namespace

SheetHost::SheetHost(QWidget *mainWindow, QObject *parent) : QObject(parent), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

SheetHost::~SheetHost() = default;

bool SheetHost::isSystemDialog(const QDialog *dialog)
{
    for (const QWidget *w = dialog; w; w = w->parentWidget())
        if (isSystemDialogClass(w))
            return true;
    return false;
}

QWidget *SheetHost::layerOf(const QDialog *dialog)
{
    if (!dialog)
        return nullptr;
    auto *layer = dynamic_cast<SheetLayer *>(dialog->parentWidget());
    return layer && layer->dialog() == dialog ? layer : nullptr;
}

QDialog *SheetHost::topDialog(const QWidget *window)
{
    const QList<SheetLayer *> layers = layersOf(window ? window->window() : nullptr);
    // The newest layer is on top: each is raised as it opens.
    return layers.isEmpty() ? nullptr : layers.last()->dialog();
}

QRect SheetHost::areaOf(const QDialog *dialog)
{
    auto *layer = dynamic_cast<SheetLayer *>(layerOf(dialog));
    return layer ? layer->area() : QRect();
}

void SheetHost::relayout(QDialog *dialog)
{
    if (auto *layer = dynamic_cast<SheetLayer *>(layerOf(dialog)))
        layer->place();
}

QPushButton *SheetHost::defaultButton(QDialog *dialog)
{
    if (!dialog)
        return nullptr;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    QPushButton *filled = nullptr;
    QPushButton *accept = nullptr;
    QList<QPushButton *> plain;
    for (QPushButton *button : buttons) {
        if (!button->isVisibleTo(dialog))
            continue;
        if (button->isDefault())
            return button;
        const QString variant = button->property("variant").toString();
        if (!filled && (variant == u"filled" || button->inherits("zv::PrimaryElevatedButton")))
            filled = button;
        if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget())) {
            const auto role = box->buttonRole(button);
            if (!accept && (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole))
                accept = button;
        }
        if (variant.isEmpty() && !button->isFlat() && !button->isCheckable() && !button->property("chip").toBool())
            plain.append(button);
    }
    if (filled)
        return filled;
    if (accept)
        return accept;
    return plain.size() == 1 ? plain.first() : nullptr;
}

bool SheetHost::scrollBody(QBoxLayout *column, int keepLeading)
{
    QWidget *owner = column ? column->parentWidget() : nullptr;
    if (!owner || column->direction() != QBoxLayout::TopToBottom)
        return false;
    int end = column->count();
    int last = end - 1;
    while (last >= keepLeading && column->itemAt(last)->spacerItem())
        --last;
    if (last >= keepLeading && holdsOnlyButtons(column->itemAt(last)))
        end = last;
    if (end - keepLeading < 1)
        return false;
    for (int i = keepLeading; i < end; ++i)
        if (qobject_cast<QScrollArea *>(column->itemAt(i)->widget()))
            return false;

    auto *area = new QScrollArea(owner);
    area->setObjectName(QStringLiteral("sheetScrollBody"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setObjectName(QStringLiteral("sheetScrollViewport"));
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("sheetScrollInner"));
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(column->spacing());
    for (int i = keepLeading; i < end; ++i) {
        const int stretch = column->stretch(keepLeading);
        QLayoutItem *item = column->takeAt(keepLeading);
        if (QWidget *widget = item->widget()) {
            const Qt::Alignment alignment = item->alignment();
            delete item;
            innerColumn->addWidget(widget, stretch, alignment);
        } else if (QLayout *layout = item->layout()) {
            innerColumn->addLayout(layout, stretch);
        } else {
            innerColumn->addItem(item);
        }
    }
    area->setWidget(inner);
    area->setStyleSheet(QStringLiteral("QScrollArea#sheetScrollBody, QWidget#sheetScrollViewport,"
                                       " QWidget#sheetScrollInner { background: transparent; }"));
    inner->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // As wide as the content needs, never scrolled sideways.
    area->setMinimumWidth(inner->minimumSizeHint().width());
    column->insertWidget(keepLeading, area, 1);
    return true;
}

bool SheetHost::host(QDialog *dialog)
{
    QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : m_mainWindow.data();
    if (!window || window == dialog || !window->isVisible())
        return false;
    QWidget *anchor = anchorIn(window);
    // Esc or a click beside it asks before typed input goes.
    guardDialogInput(dialog);
    auto *layer = new SheetLayer(anchor, dialog);
    // The main action answers Enter, whichever button has the focus.
    QPushButton *main = defaultButton(dialog);
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setAutoDefault(false);
    if (main)
        main->setDefault(true);
    layer->show();
    layer->raise();
    dialog->setParent(layer, Qt::Widget);
    dialog->show();
    layer->adopt();
    layer->place();
    if (!isInside(QApplication::focusWidget(), dialog)) {
        if (QWidget *target = firstFocusTarget(dialog))
            target->setFocus(Qt::PopupFocusReason);
        else
            dialog->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool SheetHost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show: {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || (dialog->windowFlags() & Qt::WindowType_Mask) == Qt::Popup
            || isSystemDialog(dialog) || dialog->property("ownWindow").toBool())
            return false;
        // Taken before the window system shows it; the dialog has had its show event as a child.
        return host(dialog);
    }
    case QEvent::ShortcutOverride: {
        // Esc belongs to the dialog on top, not to the page's back arrow under it.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // An open drop-down closes alone, and nothing under it hears the key.
        if (key->key() == Qt::Key_Escape && QApplication::activePopupWidget()) {
            key->accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape && widget && topDialog(widget)) {
            key->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() != Qt::Key_Escape || !widget || key->modifiers() != Qt::NoModifier)
            return false;
        QDialog *top = topDialog(widget);
        if (!top)
            return false;
        if (isInside(widget, top)) {
            if (QApplication::activePopupWidget() || !isDismissable(top))
                return false;
            // Typed input is not thrown away unasked.
            return !dialogMayClose(top, rejectLater(top));
        }
        // The focus was left on the page under the dialog.
        if (dialogMayClose(top, rejectLater(top)))
            top->reject();
        return true;
    }
    case QEvent::Shortcut: {
        auto *shortcut = qobject_cast<QShortcut *>(watched);
        QWidget *owner = shortcut ? qobject_cast<QWidget *>(shortcut->parent()) : nullptr;
        if (!owner)
            return false;
        QDialog *top = topDialog(owner);
        // The page's shortcuts wait while a dialog is over it.
        return top && !isInside(owner, top);
    }
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (!widget || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
            return false;
        QDialog *top = topDialog(widget);
        if (!top || isInside(widget, top))
            return false;
        // Tab goes round the dialog, never out to the page under it.
        if (QWidget *target = firstFocusTarget(top))
            QMetaObject::invokeMethod(target, [target = QPointer<QWidget>(target)] {
                if (target)
                    target->setFocus(Qt::TabFocusReason);
            }, Qt::QueuedConnection);
        return false;
    }
    default:
        return false;
    }
}

} // namespace zv
