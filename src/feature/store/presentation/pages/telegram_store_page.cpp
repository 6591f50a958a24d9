/*
 * Draws the Telegram notifications page for a store and turns clicks and typing into calls on one
 * TelegramStoreBodyState, which holds the data. Control runs in a loop: a widget calls the state,
 * the state emits changed, and the page's refresh reads the record again and picks the error,
 * loading, linked or unlinked view. Views copy what they show from the state and decide nothing
 * themselves. Sheets and confirmations run as coroutines that wait for the dialog to end before
 * acting. The state must exist before the views are built and is destroyed before them.
 */
#include "feature/store/presentation/pages/telegram_store_page.h"

#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/store/presentation/widgets/telegram_linked_section.h"
#include "feature/store/presentation/widgets/telegram_page_widgets.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The one colour fills both %1 places, text and border, because arg() replaces each occurrence of
// the lowest-numbered marker. The disabled rule has its own fixed greys, so a disabled button
// looks the same whatever colour was passed.
QString telegramOutlinedStyle(const QColor &colour)
{
    return QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 10px; background: transparent; padding: 8px 12px; }"
                          "QPushButton:disabled { color: #BDBDBD; border-color: #E0E0E0; }")
        .arg(colour.name());
}

// Here the colour goes into the background and the text stays white; disabled buttons turn grey on
// grey through the second rule, so callers need only call setEnabled() and never restyle.
QString telegramFilledStyle(const QColor &colour)
{
    return QStringLiteral("QPushButton { color: white; border: none; border-radius: 10px; background: %1; padding: 8px 12px; }"
                          "QPushButton:disabled { color: #9E9E9E; background: #E0E0E0; }")
        .arg(colour.name());
}

QLabel *telegramStepCircle(const QString &number, QWidget *parent)
{
    auto *circle = plainLabel(number, parent);
    // The fixed size and the stylesheet radius belong together: 12 is half of 24, which makes the
    // square label a full disc. Change one and the other must follow.
    circle->setFixedSize(24, 24);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; font-weight: 700; border: none;")
                              .arg(telegram_ui::kBlue.name()));
    return circle;
}

// A small card with a title and a message; true when the user chose the red button.
Job<bool> telegramConfirm(QWidget *parent, QString title, QString text, QString confirm, bool boldConfirm)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("telegramConfirmDialog"));
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = plainLabel(title, dialog);
    heading->setObjectName(QStringLiteral("telegramConfirmTitle"));
    heading->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *body = plainLabel(text, dialog);
    body->setObjectName(QStringLiteral("telegramConfirmText"));
    body->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("telegramConfirmCancel"));
    auto *accept = new QPushButton(confirm, dialog);
    accept->setObjectName(QStringLiteral("telegramConfirmAccept"));
    // The second marker receives either the bold rule or an empty string, so without boldConfirm
    // the stylesheet holds just the colour.
    accept->setStyleSheet(QStringLiteral("QPushButton { color: %1; %2 }").arg(telegram_ui::kRed.name(),
                                                                             boldConfirm ? QStringLiteral("font-weight: 700;") : QString()));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    column->addWidget(heading);
    column->addWidget(body);
    column->addLayout(buttons);
    // The coroutine is suspended here until the dialog ends, so the event loop keeps running while
    // the question is open. An answer other than Accepted, such as Cancel through reject(), comes
    // back as false.
    const int answer = co_await openDialog(dialog);
    co_return answer == QDialog::Accepted;
}

// The generated group link with its command, until linked or cancelled.
class TelegramReadyCard final : public QFrame {
public:
    // The state is dereferenced in the initializer list for its clock and feedback time, so it
    // must not be null here, although the later click handlers do check it. The copy button and
    // icon get their text and look only in paintCopied(), which setLink() calls, so the card needs
    // a setLink() before it is shown.
    TelegramReadyCard(TelegramStoreBodyState *state, QWidget *parent)
        : QFrame(parent), m_state(state),
          m_copied(new TelegramFeedback(state->services().clock, state->services().feedbackMs, QStringLiteral("telegramCopyTimer"), this))
    {
        setObjectName(QStringLiteral("telegramReadyCard"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        // The rule names the object id because QLabel derives from QFrame: a bare QFrame selector
        // would also draw this border around the labels inside the card.
        setStyleSheet(QStringLiteral("QFrame#telegramReadyCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                          .arg(scheme.surface.name(), telegram_ui::kBlue.name()));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
        column->addWidget(telegram_ui::title(QStringLiteral("Group Link Ready"), this));
        auto *hint = plainLabel(QStringLiteral("Step 1: Tap \"Add Bot to Group\" and pick your team group.\nStep 2: Group may auto-link within "
                                               "5 minutes, or paste the /link command in the group."),
                                this);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("background: #FFF8E1; color: #8D6E00; border: 1px solid #FFE082; border-radius: 10px; padding: 8px;"));
        column->addWidget(hint);
        auto *add = new QPushButton(QStringLiteral("Add Bot to Group"), this);
        add->setObjectName(QStringLiteral("telegramAddBotButton"));
        add->setMinimumHeight(44);
        add->setStyleSheet(telegramFilledStyle(telegram_ui::kBlue));
        connect(add, &QPushButton::clicked, this, [this] {
            if (m_state)
                m_state->openGroupLink();
        });
        column->addWidget(add);
        column->addWidget(telegram_ui::note(QStringLiteral("Group link command"), this));
        m_commandBox = new TelegramClickable(this);
        m_commandBox->setObjectName(QStringLiteral("telegramCommandBox"));
        auto *boxRow = new QHBoxLayout(m_commandBox);
        boxRow->setContentsMargins(10, 8, 10, 8);
        m_command = plainLabel(m_commandBox);
        m_command->setObjectName(QStringLiteral("telegramCommandText"));
        m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont mono(QStringLiteral("monospace"));
        // The style hint lets Qt choose some other fixed-width font on a system that has no family
        // called "monospace".
        mono.setStyleHint(QFont::Monospace);
        m_command->setFont(mono);
        m_copyIcon = plainLabel(m_commandBox);
        boxRow->addWidget(m_command, 1);
        boxRow->addWidget(m_copyIcon);
        // A click on the box and a click on the button below it both end in copy(), so the two
        // cannot drift apart in what they put on the clipboard.
        m_commandBox->setOnClick([this] { copy(); });
        column->addWidget(m_commandBox);
        m_copyButton = new QPushButton(this);
        m_copyButton->setObjectName(QStringLiteral("telegramCopyButton"));
        m_copyButton->setMinimumHeight(40);
        connect(m_copyButton, &QPushButton::clicked, this, [this] { copy(); });
        column->addWidget(m_copyButton);
        auto *check = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), telegram_ui::kBlue, 18),
                                      QStringLiteral("Check if Group is Linked"), this);
        check->setObjectName(QStringLiteral("telegramCheckButton"));
        check->setFlat(true);
        check->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }").arg(telegram_ui::kBlue.name()));
        connect(check, &QPushButton::clicked, this, [this] {
            // The return value is dropped on purpose here; what the user sees next comes from the
            // state's changed and message signals, which the page listens to.
            if (m_state)
                (void)m_state->syncGroupLink(false);
        });
        column->addWidget(check);
        auto *last = new QHBoxLayout;
        m_link = telegram_ui::note(QString(), this);
        m_link->setObjectName(QStringLiteral("telegramGeneratedLink"));
        m_link->setWordWrap(false);
        m_link->setMinimumWidth(40);
        // The Ignored policy keeps the label's text from counting towards the card's width, so a
        // long link is shortened instead of stretching the page. The minimum of 40 is the same
        // floor that the elision code uses.
        m_link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("telegramCancelLinkButton"));
        cancel->setFlat(true);
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (m_state)
                m_state->cancelGroupLink();
        });
        last->addWidget(m_link, 1);
        last->addWidget(cancel);
        column->addLayout(last);
        // The feedback object announces both ends of the "Copied" phase through one signal, and
        // paintCopied() asks isOn() which of the two it is.
        connect(m_copied, &TelegramFeedback::changed, this, [this] { paintCopied(); });
    }

    // Keeps the full link and command and gives the label only a shortened copy of the link, with
    // the whole link in the tooltip. The final paintCopied() also gives the copy button its first
    // text and icon, and resets them if the feedback ended while the card was hidden.
    void setLink(const QString &link, const QString &command)
    {
        m_linkText = link;
        m_commandText = command;
        m_command->setText(command);
        m_link->setText(m_link->fontMetrics().elidedText(link, Qt::ElideRight, std::max(40, m_link->width())));
        m_link->setToolTip(plainToolTip(link));
        paintCopied();
    }
    bool copied() const { return m_copied->isOn(); }

protected:
    // Hiding the card, or a parent of it, ends the copy feedback early. Otherwise a card shown
    // again with a new link could still claim that its command had been copied.
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        m_copied->cancel();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The text is cut again from the stored full link, not from what the label shows. Starting
        // from the label would make every narrowing permanent, because the dropped characters
        // could not come back when the card widens.
        m_link->setText(m_link->fontMetrics().elidedText(m_linkText, Qt::ElideRight, std::max(40, m_link->width())));
    }

private:
    // Copies the stored command, then starts the feedback, then shows the message. When the record
    // has a link but no command, refresh() passes an empty string and a click does nothing, so
    // "Copied!" never appears for an empty clipboard text.
    void copy()
    {
        if (m_commandText.isEmpty() || !m_state)
            return;
        m_state->copyToClipboard(m_commandText);
        m_copied->trigger();
        AppMessage::success(this, QStringLiteral("Copied! Paste in your Telegram group chat."));
    }
    // Derives text, icon and colour of both copy controls from the single isOn() flag, so it can
    // be called at any time and as often as needed. While on, both are green with a check;
    // otherwise blue with the copy symbol.
    void paintCopied()
    {
        const bool on = m_copied->isOn();
        const QColor colour = on ? telegram_ui::kGreen : telegram_ui::kBlue;
        m_copyButton->setText(on ? QStringLiteral("Copied — paste in group chat") : QStringLiteral("Copy /link Command"));
        m_copyButton->setIcon(SvgIcon::icon(on ? QStringLiteral("check") : QStringLiteral("content_copy"), colour, 18));
        m_copyButton->setStyleSheet(telegramOutlinedStyle(colour));
        m_copyIcon->setPixmap(SvgIcon::pixmap(on ? QStringLiteral("check") : QStringLiteral("content_copy"), colour, 16, devicePixelRatioF()));
        // HexArgb writes the alpha channel into the colour string. The plain name() used for the
        // border gives only red, green and blue, which would turn a translucent fill opaque.
        m_commandBox->setStyleSheet(QStringLiteral("QFrame#telegramCommandBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                        .arg(telegram_ui::tint(colour, 20).name(QColor::HexArgb), colour.name()));
    }

    // The page deletes the state before its widgets go, so this pointer turns null while the card
    // still exists. Handlers therefore test it before each call.
    QPointer<TelegramStoreBodyState> m_state;
    TelegramFeedback *m_copied;
    TelegramClickable *m_commandBox;
    QLabel *m_command;
    QLabel *m_copyIcon;
    QPushButton *m_copyButton;
    QLabel *m_link;
    // The uncut link, kept as the source for elision at every new width; the label's own text may
    // already be shortened.
    QString m_linkText;
    QString m_commandText;
};

// The layout while nothing is linked: the group link, the steps and the manual chat id.
class TelegramUnlinkedView final : public QWidget {
public:
    // The builders fill the member pointers that refresh() uses without checking, so refresh() has
    // to stay the last step. The state must be alive at this point, since buildManual() reads the
    // chat id from it directly.
    explicit TelegramUnlinkedView(TelegramStoreBodyState *state, QWidget *parent) : QWidget(parent), m_state(state)
    {
        setObjectName(QStringLiteral("telegramUnlinkedSection"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(telegram_ui::sectionLabel(QStringLiteral("people"), QStringLiteral("Connect Store Group"), this));
        column->addWidget(buildValueCard());
        m_generate = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Connect Store Group"), [this] {
            if (m_state)
                (void)m_state->generateGroupLink();
        }, false, PrimaryElevatedButton::fullWidth);
        m_generate->setObjectName(QStringLiteral("telegramGenerateButton"));
        m_generate->setIcon(SvgIcon::icon(QStringLiteral("people"), Qt::white, 18));
        column->addWidget(m_generate);
        m_ready = new TelegramReadyCard(state, this);
        column->addWidget(m_ready);
        column->addWidget(buildHowTo());
        column->addWidget(telegram_ui::sectionLabel(QStringLiteral("edit"), QStringLiteral("Advanced — Manual Chat ID"), this));
        column->addWidget(buildManual());
        refresh();
    }

    // Copies the state's current values into the widgets. It keeps nothing between calls, so it
    // may run after each change and in any situation, and it returns early once the state is gone.
    void refresh()
    {
        if (!m_state)
            return;
        const TgStoreState &record = m_state->record();
        const bool ready = record.generatedGroupLink.has_value();
        // The generate button and the ready card exclude each other: a generated link hides the
        // button and shows the card, and cancelling brings the button back once the record holds
        // no link.
        m_generate->setVisible(!ready);
        m_ready->setVisible(ready);
        if (ready)
            m_ready->setLink(*record.generatedGroupLink, record.generatedGroupCommand.value_or(QString()));
        // The field is written only when it differs. If the user types "-100", the state already
        // holds "-100" when a change signal leads back here, so the field is left alone and the
        // cursor is not disturbed in the middle of typing.
        if (m_field->text() != m_state->chatIdText())
            m_field->setText(m_state->chatIdText());
        const bool verifying = m_state->isVerifying();
        const bool linking = m_state->isLinking();
        const bool verified = m_state->verifiedChatId().has_value();
        m_verify->setText(verifying ? QStringLiteral("Verifying...") : QStringLiteral("Verify"));
        // While a verify or a link request is running both buttons are off, so the two cannot
        // overlap. When idle, Verify is on, and Link Group is on only if the typed id has been
        // verified.
        m_verify->setEnabled(!verifying && !linking);
        m_link->setText(linking ? QStringLiteral("Linking...") : QStringLiteral("Link Group"));
        m_link->setEnabled(verified && !verifying && !linking);
        m_verifySpinner->setVisible(verifying);
        m_linkSpinner->setVisible(linking);
        m_verifiedMark->setVisible(verified);
        m_verifiedBox->setVisible(verified);
        if (verified) {
            // A missing title and an empty one are treated alike: both fall back to the general
            // "Chat verified" text, so the box never shows a blank heading.
            const QString title = m_state->verifiedTitle().value_or(QString());
            m_verifiedTitle->setText(title.isEmpty() ? QStringLiteral("Chat verified ✅") : title);
            // The type is added only when it is present and not empty. With id -1001234567890 and
            // type "supergroup" the line reads "ID: -1001234567890 • supergroup"; without a type
            // it stops after the id.
            QString id = QStringLiteral("ID: ") + *m_state->verifiedChatId();
            if (const auto &type = m_state->verifiedChatType(); type && !type->isEmpty())
                id += QStringLiteral(" • ") + *type;
            m_verifiedId->setText(id);
        }
    }

private:
    QWidget *buildValueCard()
    {
        QFrame *card = telegram_ui::card("telegramValueCard", this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
        column->addWidget(telegram_ui::title(QStringLiteral("Link an entire Telegram Group"), card));
        for (const QString &point : {QStringLiteral("Your whole team sees order notifications"),
                                     QStringLiteral("Anyone in the group can Accept/Reject"),
                                     QStringLiteral("Low stock alerts shared with team")}) {
            auto *row = new QHBoxLayout;
            auto *mark = plainLabel(card);
            mark->setStyleSheet(QStringLiteral("border: none;"));
            mark->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), telegram_ui::kGreen, 16, devicePixelRatioF()));
            row->addWidget(mark);
            row->addWidget(telegram_ui::note(point, card), 1);
            column->addLayout(row);
        }
        return card;
    }

    QWidget *buildHowTo()
    {
        QFrame *card = telegram_ui::card("telegramHowTo", this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        // Spacing is zero so that the short joints touch the circles above and below them; the gap
        // under the title comes from the first row's own top margin instead.
        column->setSpacing(0);
        column->addWidget(telegram_ui::title(QStringLiteral("How to connect:"), card));
        const QString steps[] = {QStringLiteral("Tap \"Connect Store Group\""), QStringLiteral("Choose your Telegram group in the picker"),
                                 QStringLiteral("After bot joins, paste the /link command in the group"),
                                 QStringLiteral("Team gets instant order alerts")};
        // The bound repeats the length of the steps array, so a step added there needs the bound
        // raised as well. Four steps give four circles and three joints, because the first pass
        // skips the joint.
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                auto *joint = new QFrame(card);
                joint->setFixedSize(2, 10);
                joint->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(telegram_ui::tint(telegram_ui::kBlue, 90).name(QColor::HexArgb)));
                auto *jointRow = new QHBoxLayout;
                // The left margin of 11 centres the 2 pixel joint under the 24 pixel circle: (24 -
                // 2) / 2 = 11.
                jointRow->setContentsMargins(11, 0, 0, 0);
                jointRow->addWidget(joint);
                jointRow->addStretch();
                column->addLayout(jointRow);
            }
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->setContentsMargins(0, i == 0 ? 10 : 0, 0, 0);
            row->addWidget(telegramStepCircle(QString::number(i + 1), card));
            row->addWidget(telegram_ui::note(steps[i], card), 1);
            column->addLayout(row);
        }
        return card;
    }

    // Builds the manual path: the typed id goes to the state, Verify checks it, and Link Group
    // uses the verified id. The pieces whose visibility depends on that progress are created here
    // and then shown or hidden by refresh().
    QWidget *buildManual()
    {
        QFrame *card = telegram_ui::card("telegramManualCard", this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
        column->addWidget(telegram_ui::title(QStringLiteral("Enter Group Chat ID"), card));
        column->addWidget(telegram_ui::note(QStringLiteral("Add the bot to your group first, then paste the numeric Chat ID here."), card));
        m_field = new CustomTextField(QStringLiteral("Telegram Chat ID"), 1, card);
        m_field->setObjectName(QStringLiteral("telegramChatIdField"));
        m_field->setHint(QStringLiteral("-1001234567890"));
        // This is only a hint for on-screen keyboards, which should offer digits and a minus sign.
        // It does not stop other characters from a hardware keyboard; those are reported by the
        // validator below.
        m_field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
        // The id's own rule says under the field what cannot be an id, as it is typed.
        m_field->setValidator([](const QString &text) -> std::optional<QString> {
            // An empty or all-space field counts as not filled in yet, so no complaint appears
            // before the user has typed something. Otherwise the text goes to the check untrimmed.
            return text.trimmed().isEmpty() ? std::nullopt : telegramChatIdProblem(text);
        });
        auto *hash = plainLabel(QStringLiteral("#"), card);
        hash->setStyleSheet(QStringLiteral("border: none; color: #757575; font-weight: 700;"));
        m_field->setPrefix(hash);
        m_verifiedMark = plainLabel(card);
        m_verifiedMark->setObjectName(QStringLiteral("telegramVerifiedMark"));
        m_verifiedMark->setPixmap(SvgIcon::pixmap(QStringLiteral("check_circle"), telegram_ui::kGreen, 18, devicePixelRatioF()));
        m_field->setSuffix(m_verifiedMark);
        // The field is filled before textChanged is connected, so putting in the starting value
        // does not travel back to the state as if the user had edited it.
        m_field->setText(m_state->chatIdText());
        connect(m_field, &CustomTextField::textChanged, this, [this](const QString &text) {
            // The comparison breaks the loop between field and state: when refresh() writes the
            // state's own text into the field, the two are equal here and nothing is sent back.
            if (m_state && text != m_state->chatIdText())
                m_state->setChatIdText(text);
        });
        // The Enter shortcut needs a real QLineEdit for returnPressed. If the field's editor is
        // some other widget the cast gives null and only the buttons remain.
        if (auto *line = qobject_cast<QLineEdit *>(m_field->editor()))
            connect(line, &QLineEdit::returnPressed, this, [this] {
                // Enter does not pass through the buttons, so their disabled state would not hold
                // it back. This test repeats the same rule and ignores the key while a request is
                // running.
                if (!m_state || m_state->isVerifying() || m_state->isLinking())
                    return;
                // Enter verifies, or links once the typed id is verified.
                if (m_state->verifiedChatId())
                    (void)m_state->linkChatId();
                else
                    (void)m_state->verifyChatId();
            });
        column->addWidget(m_field);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_verify = new QPushButton(QStringLiteral("Verify"), card);
        m_verify->setObjectName(QStringLiteral("telegramVerifyButton"));
        m_verify->setMinimumHeight(40);
        m_verify->setStyleSheet(telegramOutlinedStyle(telegram_ui::kBlue));
        m_verifySpinner = new ArcSpinner(14, 2, 270, 900, m_verify);
        // The spinner is a child of the button and belongs to no layout, so it is placed by hand.
        // At the button's minimum height of 40, y = 13 centres a 14 pixel spinner: (40 - 14) / 2 =
        // 13.
        m_verifySpinner->move(10, 13);
        connect(m_verify, &QPushButton::clicked, this, [this] {
            if (m_state)
                (void)m_state->verifyChatId();
        });
        m_link = new QPushButton(QStringLiteral("Link Group"), card);
        m_link->setObjectName(QStringLiteral("telegramLinkGroupButton"));
        m_link->setMinimumHeight(40);
        m_link->setStyleSheet(telegramFilledStyle(telegram_ui::kBlue));
        m_linkSpinner = new ArcSpinner(14, 2, 270, 900, m_link);
        m_linkSpinner->move(10, 13);
        connect(m_link, &QPushButton::clicked, this, [this] {
            if (m_state)
                (void)m_state->linkChatId();
        });
        buttons->addWidget(m_verify, 1);
        buttons->addWidget(m_link, 1);
        column->addLayout(buttons);
        // Starts without text; refresh() fills in the title and id and shows the box only while a
        // verified chat id exists.
        m_verifiedBox = new QFrame(card);
        m_verifiedBox->setObjectName(QStringLiteral("telegramVerifiedBox"));
        m_verifiedBox->setStyleSheet(QStringLiteral("QFrame#telegramVerifiedBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                         .arg(telegram_ui::tint(telegram_ui::kGreen, 24).name(QColor::HexArgb), telegram_ui::kGreen.name()));
        auto *boxColumn = new QVBoxLayout(m_verifiedBox);
        boxColumn->setContentsMargins(12, 8, 12, 8);
        m_verifiedTitle = telegram_ui::title(QString(), m_verifiedBox);
        m_verifiedTitle->setObjectName(QStringLiteral("telegramVerifiedTitle"));
        m_verifiedId = telegram_ui::note(QString(), m_verifiedBox);
        m_verifiedId->setObjectName(QStringLiteral("telegramVerifiedId"));
        boxColumn->addWidget(m_verifiedTitle);
        boxColumn->addWidget(m_verifiedId);
        column->addWidget(m_verifiedBox);
        return card;
    }

    QPointer<TelegramStoreBodyState> m_state;
    // These are null only until the constructor has run its builders. The widgets belong to their
    // Qt parents, so the pointers here are for access and must not be deleted.
    PrimaryElevatedButton *m_generate = nullptr;
    TelegramReadyCard *m_ready = nullptr;
    CustomTextField *m_field = nullptr;
    QLabel *m_verifiedMark = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_link = nullptr;
    QWidget *m_verifySpinner = nullptr;
    QWidget *m_linkSpinner = nullptr;
    QFrame *m_verifiedBox = nullptr;
    QLabel *m_verifiedTitle = nullptr;
    QLabel *m_verifiedId = nullptr;
};

} // namespace

// The page's working data. Its plain pointers refer to objects owned through Qt parents, so
// destroying Parts deletes none of them. The error view and the linked section are created on
// demand and stay null until refresh() first needs them.
struct TelegramStorePage::Parts {
    TelegramStorePage *page = nullptr;
    // A child of the page, but the page's destructor deletes it early and sets this to null;
    // refresh() checks for that.
    TelegramStoreBodyState *state = nullptr;
    CollapsingHeader *header = nullptr;
    QLabel *heroIcon = nullptr;
    QLabel *heroBadge = nullptr;
    QLabel *heroStatus = nullptr;
    QLabel *heroLine = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *loadingView = nullptr;
    QWidget *errorView = nullptr;
    // The message the present error view was built with. refresh() compares against it to tell a
    // new failure from the same one being reported again.
    QString errorShown;
    TelegramUnlinkedView *unlinked = nullptr;
    TelegramLinkedSection *linked = nullptr;
    // A sheet can be closed and destroyed without the page doing it, so this pointer clears itself
    // and is tested before each use.
    QPointer<BottomSheet> categorySheet;

    void buildHeader();
    void refresh();
    void placeMargins();
    void showCommandsSheet();
    void showCategorySheet(const QString &category, const QString &command);
    void confirmUnlinkCategory(const QString &category);
    void confirmDisconnect();
};

TelegramStorePage::TelegramStorePage(const StoreModel &store, TelegramServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("telegramStorePage"));
    // The header builder uses this pointer as parent and for the pixel ratio, so it has to be set
    // before buildHeader() runs.
    m_d->page = this;
    // A store without a saved chat id starts the state with an empty string. The state must come
    // before the unlinked view, which reads from it during construction.
    m_d->state = new TelegramStoreBodyState(std::move(services), store.telegramChatId.value_or(QString()), this);
    m_d->buildHeader();

    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("telegramScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->content = new QWidget;
    m_d->content->setObjectName(QStringLiteral("telegramContent"));
    m_d->column = new QVBoxLayout(m_d->content);
    m_d->column->setSpacing(12);
    m_d->loadingView = new QWidget(m_d->content);
    m_d->loadingView->setObjectName(QStringLiteral("telegramLoadingView"));
    auto *loadingColumn = new QVBoxLayout(m_d->loadingView);
    loadingColumn->setContentsMargins(0, 48, 0, 48);
    loadingColumn->addWidget(new ArcSpinner(36, 3, 270, 900, m_d->loadingView), 0, Qt::AlignHCenter);
    m_d->column->addWidget(m_d->loadingView);
    m_d->unlinked = new TelegramUnlinkedView(m_d->state, m_d->content);
    m_d->column->addWidget(m_d->unlinked);
    // The stretch has to remain the last item of the column. refresh() relies on this when it
    // inserts the linked section at count() - 1, which puts it just above the stretch.
    m_d->column->addStretch();
    m_d->scroll->setWidget(m_d->content);
    m_d->header->follow(m_d->scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->header);
    layout->addWidget(m_d->scroll, 1);

    // The lambdas capture the raw Parts pointer, which lives as long as the page. The destructor
    // cuts the state's connections to the page before Parts is destroyed, so none of these runs
    // with a dangling pointer.
    Parts *d = m_d.get();
    connect(m_d->state, &TelegramStoreBodyState::changed, this, [d] { d->refresh(); });
    connect(m_d->state, &TelegramStoreBodyState::message, this, [this](bool success, const QString &text) {
        // Only a success marks the input as saved, which settles the question asked on leaving.
        // After an error the edits still count as unsaved.
        if (success) {
            markInputSaved(this);
            AppMessage::success(this, text);
        } else {
            AppMessage::error(this, text);
        }
    });
    connect(m_d->state, &TelegramStoreBodyState::categorySheetRequested, this,
            [d](const QString &category, const QString &command) { d->showCategorySheet(category, command); });
    // The state ends the sheet through this signal when its category is done. The user may have
    // closed the sheet already, in which case the pointer is null and nothing happens.
    connect(m_d->state, &TelegramStoreBodyState::categorySheetDone, this, [d] {
        if (d->categorySheet)
            d->categorySheet->finish();
    });
    // The page is painted once from the initial record before loading starts. The signals are
    // connected above, so the changes that loadStatus() announces already reach refresh().
    m_d->refresh();
    m_d->placeMargins();
    (void)m_d->state->loadStatus(false);
}

TelegramStorePage::~TelegramStorePage()
{
    // The state goes first: its timers stop and no answer reaches the widgets going away.
    m_d->state->disconnect(this);
    // Waiting for Qt to delete this child would be too late: the members of the page, Parts among
    // them, are destroyed before the base class deletes its children. Deleting it here also clears
    // the guarded pointers in the views and sheets at once.
    delete m_d->state;
    m_d->state = nullptr;
    if (m_d->categorySheet)
        m_d->categorySheet->deleteLater();
}

TelegramStoreBodyState *TelegramStorePage::bodyState() const
{
    return m_d->state;
}

// The side margins depend on the page's width, so they are worked out again on each resize.
void TelegramStorePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeMargins();
}

// Creates the header and its hero area once. The main icon, status text and line below it are left
// empty, because refresh() sets them from the record; only the badge has its picture from the
// start, and refresh() just shows or hides it.
void TelegramStorePage::Parts::buildHeader()
{
    header = new CollapsingHeader(headerExpanded, headerToolbar, page);
    header->setBackground(QColor(0x1E, 0x88, 0xE5));
    header->setTitle(QStringLiteral("Telegram Notifications"));
    header->setBackVisible(true);
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header->setActions({spacer});
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("telegramHero"));
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(16, 4, 16, 12);
    heroColumn->setSpacing(4);
    auto *circleHost = new QWidget(hero);
    // The host has no layout, so both labels are placed by hand. The 64 pixel icon sits at 4,4 and
    // leaves an even rim of 4; the 22 pixel badge spans 48 to 70 and overlaps the icon's lower
    // right. It is created second and so lies on top. Each radius is half its label's size: 32 and
    // 11.
    circleHost->setFixedSize(72, 72);
    heroIcon = plainLabel(circleHost);
    heroIcon->setObjectName(QStringLiteral("telegramHeroIcon"));
    heroIcon->setGeometry(4, 4, 64, 64);
    heroIcon->setAlignment(Qt::AlignCenter);
    heroIcon->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 50); border-radius: 32px;"));
    heroBadge = plainLabel(circleHost);
    heroBadge->setObjectName(QStringLiteral("telegramHeroBadge"));
    heroBadge->setGeometry(48, 48, 22, 22);
    heroBadge->setAlignment(Qt::AlignCenter);
    heroBadge->setPixmap(SvgIcon::pixmap(QStringLiteral("check"), Qt::white, 14, page->devicePixelRatioF()));
    heroBadge->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;").arg(telegram_ui::kGreen.name()));
    heroStatus = plainLabel(hero);
    heroStatus->setObjectName(QStringLiteral("telegramHeroStatus"));
    heroStatus->setAlignment(Qt::AlignCenter);
    heroStatus->setFont(AppTheme::current().font(TextRole::titleLarge));
    heroLine = plainLabel(hero);
    heroLine->setObjectName(QStringLiteral("telegramHeroLine"));
    heroLine->setAlignment(Qt::AlignCenter);
    heroLine->setWordWrap(true);
    heroColumn->addStretch();
    heroColumn->addWidget(circleHost, 0, Qt::AlignHCenter);
    heroColumn->addWidget(heroStatus);
    heroColumn->addWidget(heroLine);
    heroColumn->addStretch();
    header->expandedLayout()->setContentsMargins(0, 0, 0, 0);
    header->expandedLayout()->addWidget(hero, 1);
}

// Shows the record in the hero and makes exactly one of four views visible. A failure wins over
// everything, then loading, then linked; unlinked is what remains. A record that is linked while
// an error is present therefore still shows the connected hero above the error view.
void TelegramStorePage::Parts::refresh()
{
    if (!state)
        return;
    const TgStoreState &record = state->record();
    const bool group = record.isGroup();
    // The people icon needs both a link and a group. A linked single chat and an unlinked store
    // share the send icon.
    heroIcon->setPixmap(SvgIcon::pixmap(record.linked && group ? QStringLiteral("people") : QStringLiteral("telegram/send"), Qt::white, 34,
                                        page->devicePixelRatioF()));
    heroBadge->setVisible(record.linked);
    heroStatus->setText(record.linked ? QStringLiteral("✅ Connected") : QStringLiteral("Not Connected"));
    heroStatus->setStyleSheet(record.linked ? QStringLiteral("color: #C8E6C9;") : QStringLiteral("color: white;"));
    if (record.linked)
        heroLine->setText(group ? QStringLiteral("Store Group Connected") : QStringLiteral("Telegram Connected"));
    else
        heroLine->setText(QStringLiteral("Link a Telegram group to receive real-time order alerts"));

    const std::optional<QString> &failure = state->loadError();
    // A new error view is built only for the first failure or for a different message. When the
    // same text fails again the existing view is used, and when the failure clears the view is
    // hidden further down, not removed.
    if (failure && (!errorView || errorShown != *failure)) {
        retireWidget(errorView);
        errorShown = *failure;
        // The retry callback holds a guarded pointer, so a click that arrives after the state is
        // gone does nothing.
        QPointer<TelegramStoreBodyState> owner(state);
        errorView = new ErrorView(*failure, [owner] {
            if (owner)
                (void)owner->loadStatus(false);
        }, content);
        errorView->setObjectName(QStringLiteral("telegramErrorView"));
        errorView->setProperty("message", *failure);
        column->insertWidget(0, errorView);
    }
    if (errorView)
        errorView->setVisible(failure.has_value());
    // The spinner appears only when there is nothing better to show. With isLoading and linked
    // both true this is false, so the linked section stays on screen during a reload; a generated
    // group link keeps the unlinked view in place in the same way.
    const bool loading = !failure && record.isLoading && !record.linked && !record.generatedGroupLink;
    loadingView->setVisible(loading);
    const bool showLinked = !failure && !loading && record.linked;
    // The linked section is built the first time it is needed and then kept: later changes hide or
    // show it. Its three callbacks lead back to the confirmations and the command sheet below.
    if (showLinked && !linked) {
        TelegramLinkedActions actions;
        actions.unlinkCategory = [this](const QString &category) { confirmUnlinkCategory(category); };
        actions.disconnect = [this] { confirmDisconnect(); };
        actions.showCommands = [this] { showCommandsSheet(); };
        linked = new TelegramLinkedSection(state, std::move(actions), content);
        // count() - 1 is the position of the trailing stretch, so the section goes in before it
        // and the free space stays at the bottom.
        column->insertWidget(column->count() - 1, linked);
    }
    if (linked) {
        linked->setVisible(showLinked);
        // A hidden section is not updated. It cannot show old values later, because the pass that
        // makes it visible also refreshes it.
        if (showLinked)
            linked->refresh();
    }
    unlinked->setVisible(!failure && !loading && !record.linked);
    // While nothing is linked the view is kept up to date even when the error or the spinner
    // covers it. isVisibleTo(page) asks whether it would be visible once the page is, so the
    // answer is right before the page has first been shown, when isVisible() would still be false.
    if (unlinked->isVisibleTo(page) || !record.linked)
        unlinked->refresh();
    // Comes last because the hero's texts and badge have to be final before the header fits itself
    // to them.
    header->refit();
}

// Sets the side margins in three steps by page width. From 950 on the content is held to a 760
// pixel column: a width of 1200 gives (1200 - 760) / 2 = 220 on each side. Widths from 600 to 949
// get 48, and narrower ones get 16.
void TelegramStorePage::Parts::placeMargins()
{
    const int width = page->width();
    const int side = width >= 950 ? std::max(80, (width - 760) / 2) : width >= 600 ? 48 : 16;
    column->setContentsMargins(side, 16, side, 32);
}

// Lists the bot commands in a sheet where a click on a row copies its command. The sheet stays
// open after a click, so several can be copied in turn.
void TelegramStorePage::Parts::showCommandsSheet()
{
    auto *sheet = new BottomSheet(page, true, 560);
    sheet->setObjectName(QStringLiteral("telegramCommandsSheet"));
    QVBoxLayout *sheetColumn = sheet->column();
    auto *heading = plainLabel(QStringLiteral("Bot Commands"), sheet);
    heading->setFont(AppTheme::current().font(TextRole::titleMedium));
    sheetColumn->addWidget(heading);
    sheetColumn->addWidget(telegram_ui::note(QStringLiteral("Tap to copy"), sheet));
    struct Command {
        const char *command;
        const char *english;
        const char *khmer;
    };
    static const Command commands[] = {
        {"/orders", "View last 5 orders", "មើលការបញ្ជាទិញ 5 ចុងក្រោយ"},
        {"/status", "Check bot connection status", "ពិនិត្យស្ថានភាព Bot"},
        {"/language", "Toggle KH ↔ EN language", "ប្ដូរភាសា KH ↔ EN"},
        {"/help", "Get help and support links", "ទទួលជំនួយ"},
        {"/unlink", "Disconnect this chat from the store", "ផ្ដាច់ Chat មកពី Store"},
    };
    // The row handlers use guarded pointers to the state and the page, and do nothing if either is
    // gone by the time of the click.
    QPointer<TelegramStoreBodyState> owner(state);
    QPointer<TelegramStorePage> host(page);
    for (const Command &entry : commands) {
        // The table holds narrow strings with Khmer and arrow characters, so they must be read as
        // UTF-8; a Latin-1 conversion would garble them.
        const QString command = QString::fromUtf8(entry.command);
        auto *row = new TelegramClickable(sheet);
        row->setObjectName(QStringLiteral("telegramCommandRow"));
        row->setProperty("command", command);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        auto *chip = plainLabel(command, row);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        chip->setFont(mono);
        chip->setMinimumWidth(96);
        chip->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 6px; padding: 4px 8px;"));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(plainLabel(QString::fromUtf8(entry.khmer), row));
        texts->addWidget(telegram_ui::note(QString::fromUtf8(entry.english), row));
        auto *copy = plainLabel(row);
        copy->setPixmap(SvgIcon::pixmap(QStringLiteral("content_copy"), QColor(0x75, 0x75, 0x75), 16, sheet->devicePixelRatioF()));
        layout->addWidget(chip, 0, Qt::AlignTop);
        layout->addLayout(texts, 1);
        layout->addWidget(copy);
        row->setOnClick([owner, host, command] {
            if (!owner || !host)
                return;
            owner->copyToClipboard(command);
            AppMessage::success(host, command + QStringLiteral(" copied"));
        });
        sheetColumn->addWidget(row);
    }
    // The lambda captures nothing and takes the sheet as a parameter. Parameters are copied into
    // the coroutine's frame and survive the wait, while captures would live in this local lambda
    // object, which is gone when the function returns.
    auto run = [](QPointer<BottomSheet> shown) -> Job<> { co_await openDialog(shown.data()); };
    (void)run(QPointer<BottomSheet>(sheet));
}

// Shows the waiting sheet for one category and ties the state's polling to it: the sheet is
// remembered so that the state can end it, and its closing stops the polling.
void TelegramStorePage::Parts::showCategorySheet(const QString &category, const QString &command)
{
    // The page tracks a single category sheet, so one that is still open is finished before the
    // member is pointed at the new one.
    if (categorySheet)
        categorySheet->finish();
    auto *sheet = new BottomSheet(page, true, 560);
    sheet->setObjectName(QStringLiteral("telegramCategorySheet"));
    sheet->setProperty("category", category);
    QVBoxLayout *sheetColumn = sheet->column();
    auto *top = new QHBoxLayout;
    auto *icon = plainLabel(sheet);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("telegram/send"), telegram_ui::kBlue, 20, sheet->devicePixelRatioF()));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(telegram_ui::tint(telegram_ui::kBlue, 36).name(QColor::HexArgb)));
    auto *texts = new QVBoxLayout;
    auto *heading = plainLabel(QStringLiteral("Linking ") + telegramCategoryLabel(category), sheet);
    heading->setObjectName(QStringLiteral("telegramCategorySheetTitle"));
    heading->setFont(AppTheme::current().font(TextRole::titleMedium));
    texts->addWidget(heading);
    texts->addWidget(telegram_ui::note(QStringLiteral("Waiting for you to add the bot to a group…"), sheet));
    top->addWidget(icon);
    top->addLayout(texts, 1);
    top->addWidget(new ArcSpinner(22, 2, 270, 900, sheet));
    sheetColumn->addLayout(top);
    auto *steps = new QFrame(sheet);
    steps->setObjectName(QStringLiteral("telegramCategorySteps"));
    steps->setStyleSheet(QStringLiteral("QFrame#telegramCategorySteps { background: #F5F9FF; border-radius: 12px; }"));
    auto *stepsColumn = new QVBoxLayout(steps);
    const QString stepTexts[] = {QStringLiteral("Telegram opened — pick a group and add the bot"),
                                 QStringLiteral("If auto-link fails, paste the command below in that group")};
    for (int i = 0; i < 2; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(telegramStepCircle(QString::number(i + 1), steps));
        row->addWidget(telegram_ui::note(stepTexts[i], steps), 1);
        stepsColumn->addLayout(row);
    }
    QPointer<TelegramStoreBodyState> owner(state);
    QPointer<TelegramStorePage> host(page);
    // Without a command the box is left out altogether, so there is no empty row to click.
    if (!command.isEmpty()) {
        auto *box = new TelegramClickable(steps);
        box->setObjectName(QStringLiteral("telegramCategoryCommand"));
        box->setStyleSheet(QStringLiteral("QFrame#telegramCategoryCommand { background: white; border: 1px solid #90CAF9; border-radius: 8px; }"));
        auto *boxRow = new QHBoxLayout(box);
        auto *text = plainLabel(box);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        text->setFont(mono);
        // Only the displayed text is cut to 360 pixels. The click handler below captures the full
        // command, so what lands on the clipboard is complete.
        text->setText(text->fontMetrics().elidedText(command, Qt::ElideRight, 360));
        auto *copy = plainLabel(box);
        copy->setPixmap(SvgIcon::pixmap(QStringLiteral("content_copy"), telegram_ui::kBlue, 16, sheet->devicePixelRatioF()));
        boxRow->addWidget(text, 1);
        boxRow->addWidget(copy);
        box->setOnClick([owner, host, command] {
            if (!owner || !host)
                return;
            owner->copyToClipboard(command);
            AppMessage::success(host, QStringLiteral("Command copied"));
        });
        stepsColumn->addWidget(box);
    }
    sheetColumn->addWidget(steps);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->setObjectName(QStringLiteral("telegramCategoryCancel"));
    cancel->setMinimumHeight(40);
    cancel->setStyleSheet(telegramOutlinedStyle(telegram_ui::kBlue));
    // Cancel only closes the sheet. The polling is stopped by the coroutine below when its wait
    // ends, so that step is not repeated here.
    QObject::connect(cancel, &QPushButton::clicked, sheet, &BottomSheet::reject);
    sheetColumn->addWidget(cancel);
    // From here on a categorySheetDone signal can find this sheet and finish it.
    categorySheet = sheet;
    // Bound to the state, not the sheet: the sheet is gone by the time its end is heard.
    auto run = [](QPointer<TelegramStoreBodyState> polling, QPointer<BottomSheet> shown) -> Job<> {
        co_await openDialog(shown.data());
        // Closing the sheet in any way ends the category's polling.
        polling->stopCategoryPolling();
    };
    (void)run(owner, QPointer<BottomSheet>(sheet));
}

// Asks first, then unlinks the one category. The readable label is used for the texts and the raw
// category value for the request; with the label "Orders" the title reads "Unlink Orders?".
void TelegramStorePage::Parts::confirmUnlinkCategory(const QString &category)
{
    const QString label = telegramCategoryLabel(category);
    // Category and label are passed by value so that the coroutine has its own copies. The
    // caller's reference may no longer be valid when the user answers.
    auto run = [](QPointer<TelegramStorePage> host, QString chosen, QString name) -> Job<> {
        const bool yes = co_await telegramConfirm(host, QStringLiteral("Unlink ") + name + u'?',
                                                  name + QStringLiteral(" alerts will stop until you link another group."),
                                                  QStringLiteral("Unlink"), false);
        // Cancelling ends the coroutine here without touching the state; only the confirmed answer
        // starts the request.
        if (yes)
            co_await host->bodyState()->unlinkCategoryChat(chosen);
    };
    (void)run(QPointer<TelegramStorePage>(page), category, label);
}

// Same pattern as for a category, but it ends in unlink() for the store's whole Telegram
// connection and passes true for a bold confirm button.
void TelegramStorePage::Parts::confirmDisconnect()
{
    auto run = [](QPointer<TelegramStorePage> host) -> Job<> {
        const bool yes = co_await telegramConfirm(
            host, QStringLiteral("Disconnect Telegram?"),
            QStringLiteral("Your store will stop receiving order notifications in Telegram.\n\nYou can reconnect at any time."),
            QStringLiteral("Disconnect"), true);
        if (yes)
            co_await host->bodyState()->unlink();
    };
    (void)run(QPointer<TelegramStorePage>(page));
}

} // namespace zv
