/*
 * Declares a settings widget split into three tabs (rates, display and audit), all served by one
 * cubit. Each tab has a builder method that returns its page, and the widgets needed after
 * building are kept as member pointers that start out null.
 */
#pragma once

#include "feature/pos/domain/entities/currency_audit_log_entry.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace zv {

class CurrencyCubit;
class Navigator;

// The exchange rate, riel display and the rate audit log; it loads a currency holder of its own.
class CurrencySettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit CurrencySettingsPage(Navigator *navigator, QWidget *parent = nullptr);
    ~CurrencySettingsPage() override;

    // The rates' save button over a rate that cannot be used.
    static inline const QString invalidRateButtonText = QStringLiteral("Enter a Valid Rate");

private:
    QWidget *buildRatesTab();
    QWidget *buildDisplayTab();
    QWidget *buildAuditTab();
    void render();
    void renderAuditLog();
    void rateEdited(const QString &text);
    void showRatesSaveState();

    // A forward declaration is enough for the cubit here, because a shared_ptr fixes its deleter
    // when it is created, not where it is destroyed.
    std::shared_ptr<CurrencyCubit> m_cubit;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;

    QStackedWidget *m_ratesStack = nullptr;
    QWidget *m_ratesProgress = nullptr;
    QWidget *m_ratesForm = nullptr;
    QComboBox *m_base = nullptr;
    QComboBox *m_secondary = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_rateHint = nullptr;
    QLabel *m_lastUpdated = nullptr;
    QPushButton *m_saveRates = nullptr;
    QLabel *m_error = nullptr;
    bool m_rateFilled = false;

    QCheckBox *m_dual = nullptr;
    QList<QPushButton *> m_steps;
    QPushButton *m_saveDisplay = nullptr;

    QStackedWidget *m_auditStack = nullptr;
    QLabel *m_auditEmpty = nullptr;
    QVBoxLayout *m_auditRows = nullptr;
    // Held by value, so the entry's header has to be included, while the cubit and the navigator
    // are only forward declared.
    QList<CurrencyAuditLogEntry> m_shownLog;
    bool m_auditShown = false;
};

} // namespace zv
