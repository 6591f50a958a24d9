/*
 * Builds a small dialog about a refused location permission, opens it window-modal and returns at
 * once, so the caller does not learn which button was pressed. `permanent` picks the message and
 * decides whether the settings button exists. The dialog deletes itself once closed, so the caller
 * has nothing to keep or free.
 */
#include "feature/location/presentation/widgets/location_permission_dialog.h"

#include "core/services/location_permission_service.h"
#include "core/services/translator.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

void showLocationPermissionDialog(QWidget *parent, bool permanent, const QString &keyGroup, const QString &dismissKey,
                                  const QString &namePrefix, const QString &dismissName)
{
    // Joins group and key with a dot: "location.picker.permission" and "title" give
    // "location.picker.permission.title". The captured reference is used only before the function
    // returns.
    const auto text = [&keyGroup](const char *key) {
        return Translator::instance().translate(keyGroup + QLatin1Char('.') + QLatin1String(key));
    };
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(namePrefix + QStringLiteral("Dialog"));
    // The buttons count as closing too: accept() and reject() also trigger this deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text("title"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = plainLabel(text("title"), dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *message = plainLabel(text(permanent ? "permanent_message" : "temporary_message"), dialog);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *dismiss = new QPushButton(Translator::instance().translate(dismissKey), dialog);
    dismiss->setObjectName(namePrefix + dismissName);
    QObject::connect(dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(dismiss);
    if (permanent) {
        auto *settings = new QPushButton(Translator::instance().translate(QStringLiteral("common.open_settings")), dialog);
        settings->setObjectName(namePrefix + QStringLiteral("Settings"));
        settings->setProperty("variant", QStringLiteral("filled"));
        QObject::connect(settings, &QPushButton::clicked, dialog, [dialog] {
            // The dialog is closed first, so it is not left open behind the system's settings.
            dialog->accept();
            LocationPermissionService::openLocationSettings();
        });
        buttons->addWidget(settings);
    }
    column->addLayout(buttons);
    dialog->open();
}

} // namespace zv
