/*
 * Builds the whole dialog in its constructor, as one column from the title down to the close
 * button. The request is only read while the column is built and no reference to it is kept, so a
 * later change to it does not show here. The QR panel or its replacement text, and the account
 * line, depend on which optional fields the request carries. The drawn symbol also stays in
 * m_symbol, which symbol() hands out.
 */
#include "feature/wallet/presentation/widgets/withdrawal_qr_dialog.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/wallet/domain/entities/wallet_money.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/qr_code_painter.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

WithdrawalQrDialog::WithdrawalQrDialog(const StoreWithdrawal &withdrawal, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("withdrawalQrDialog"));
    setWindowTitle(t("wallet.withdraw.qr_title"));
    // With side margins of 24, the column gets at most 312 px, enough for the 256 px symbol panel;
    // longer texts have to wrap.
    setMaximumWidth(360);
    const AppTheme &theme = AppTheme::current();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto *title = plainLabel(t("wallet.withdraw.qr_title"), this);
    title->setObjectName(QStringLiteral("withdrawalQrTitle"));
    title->setFont(theme.font(TextRole::titleLarge));
    // Bold goes onto a copy of the font just set, so the titleLarge size is kept.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto *amount = plainLabel(walletAmountText(withdrawal.amount), this);
    amount->setObjectName(QStringLiteral("withdrawalQrAmount"));
    QFont amountFont = theme.font(TextRole::headlineSmall);
    amountFont.setBold(true);
    amount->setFont(amountFont);
    QPalette amountPalette = amount->palette();
    amountPalette.setColor(QPalette::WindowText, theme.primaryText());
    amount->setPalette(amountPalette);
    amount->setAlignment(Qt::AlignCenter);
    column->addWidget(amount);

    // qrString is optional and is dereferenced only behind this check. In the other branch
    // m_symbol keeps its default null image.
    if (withdrawal.hasQr()) {
        const QrMatrix matrix = encodeQrCode(*withdrawal.qrString, QrErrorCorrection::medium);
        m_symbol = qrCodeImage(matrix, symbolSide, 8);
        auto *panel = plainLabel(this);
        panel->setObjectName(QStringLiteral("withdrawalQrSymbol"));
        // 240 plus 16 gives a 256 px panel, so the centred symbol has an 8 px white border on each
        // side.
        panel->setFixedSize(symbolSide + 16, symbolSide + 16);
        panel->setAlignment(Qt::AlignCenter);
        // The white is fixed instead of taken from the theme, so the background stays light in a
        // dark theme as well.
        panel->setStyleSheet(QStringLiteral("background: #FFFFFF; border-radius: 12px;"));
        panel->setPixmap(QPixmap::fromImage(m_symbol));
        column->addWidget(panel, 0, Qt::AlignHCenter);
    } else {
        auto *none = plainLabel(t("wallet.withdraw.no_qr"), this);
        none->setObjectName(QStringLiteral("withdrawalQrNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        column->addWidget(none);
    }

    // Presence is tested before the value is read, and an empty account counts as none. The line
    // does not depend on the QR code, so a request without one can still show its account.
    if (withdrawal.bakongAccountNumber && !withdrawal.bakongAccountNumber->isEmpty()) {
        auto *account = plainLabel(t("wallet.withdraw.account", {{"account", *withdrawal.bakongAccountNumber}}), this);
        account->setObjectName(QStringLiteral("withdrawalQrAccount"));
        account->setFont(theme.font(TextRole::bodySmall));
        account->setAlignment(Qt::AlignCenter);
        account->setWordWrap(true);
        column->addWidget(account);
    }

    auto *hint = plainLabel(t("wallet.withdraw.qr_hint"), this);
    hint->setObjectName(QStringLiteral("withdrawalQrHint"));
    hint->setFont(theme.font(TextRole::bodySmall));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *close = new QPushButton(t("common.close"), this);
    close->setObjectName(QStringLiteral("withdrawalQrClose"));
    close->setProperty("variant", QStringLiteral("filled"));
    // As the default button it is also triggered by Enter, and either way the dialog ends as
    // accepted.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close);
}

} // namespace zv
