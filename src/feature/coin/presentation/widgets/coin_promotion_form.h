#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/coin/data/models/coin_models.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class CoinLabel;
class DatePicker;

// What the promotion form reaches: the calendar and the clock (local time).
struct CoinFormServices {
    std::shared_ptr<DatePicker> datePicker;
    std::function<QDateTime()> now;
};

// Creates or edits one coin promotion. It only collects and checks what the seller types and
// yields the request body; the page sends it.
class CoinPromotionForm final : public QWidget {
    Q_OBJECT
public:
    // A centred dialog where the coin pages use one (at most 640 wide on a desktop, 600 on a
    // tablet, 90 % of the window high), else a sheet from the bottom. Nothing when it is closed
    // without submitting.
    static Job<std::optional<json::OrderedObject>> show(QWidget *context, std::optional<CoinPromotion> existing,
                                                        CoinFormServices services);

    // `stackTitles`: the two titles one above the other (the phone class).
    CoinPromotionForm(std::optional<CoinPromotion> existing, CoinFormServices services, bool stackTitles,
                      QWidget *parent = nullptr);

    bool isEdit() const { return m_existing.has_value(); }
    CoinPromotionType type() const { return m_input.type; }
    QString previewText() const;
    const std::optional<json::OrderedObject> &result() const { return m_result; }
    // Checks the amount and, when it passes, keeps the body and reports it.
    void submit();

Q_SIGNALS:
    void submitted();

private:
    void setType(CoinPromotionType type);
    void refreshPreview();
    void pickDate(bool start);
    void showDates();
    CoinPromotionInput input() const;

    std::optional<CoinPromotion> m_existing;
    CoinFormServices m_services;
    CoinPromotionInput m_input;
    std::optional<json::OrderedObject> m_result;

    QLabel *m_previewPlain = nullptr;
    CoinLabel *m_previewCoin = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountError = nullptr;
    QLabel *m_formError = nullptr;
    QLineEdit *m_titleEn = nullptr;
    QLineEdit *m_titleKm = nullptr;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_stock = nullptr;
    QLineEdit *m_perUser = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace zv
