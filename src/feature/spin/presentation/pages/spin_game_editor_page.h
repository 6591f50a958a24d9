#pragma once

#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/presentation/widgets/spin_item_editor_sheet.h"
#include "feature/spin/presentation/widgets/spin_items_list.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class ArcSpinner;
struct NumberRule;
class CustomAppBar;
class CustomTextField;
class SpinAdminRepository;
class SpinGameEditorCubit;
class SpinRetry;
class SpinResponsiveRow;

// A reward slice's count and share of all spins ("3  ·  37.5%").
QString spinSliceText(qint64 count, qint64 totalSpins);
// A whole-number field's message: none when the text is an optional sign and digits.
std::optional<QString> spinWholeNumberProblem(const QString &text);
// A whole number within the rule, or the message that refuses it.
std::optional<QString> spinNumberProblem(const QString &text, const NumberRule &rule);
// Whether the wheel has an enabled item with a weight, something to win.
bool spinHasPrize(const SpinGameDetail &game);
// A "spin_admin." key translated; a failure's text as it is.
QString spinShown(const QString &message);

// One game's editor: general settings, the live switch, the items with their chances (added,
// edited, deleted and dragged into order by their handles) and the game's actual outcomes.
class SpinGameEditorPage final : public QWidget {
    Q_OBJECT
public:
    SpinGameEditorPage(std::shared_ptr<SpinAdminRepository> repository, QString gameId,
                       SpinItemEditorServices sheetServices = {}, QWidget *parent = nullptr);
    ~SpinGameEditorPage() override;

    SpinGameEditorCubit &cubit() const { return *m_cubit; }
    SpinItemsList *itemsList() const { return m_items; }
    // Opens the item sheet for `item`, or for a new item when none; public for the tests.
    void editItem(const std::optional<SpinItemData> &item);
    void saveSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildGeneralCard(QWidget *card, QVBoxLayout *column);
    void arrange();
    void onState();
    void fillGeneral();
    void renderWeights();
    void renderStats();
    void placeFab();
    Job<> runSave();
    Job<> runToggle();
    Job<> runEdit(std::optional<SpinItemData> item);
    Job<> runDelete(QString itemId);
    Job<> runReorder(int oldIndex, int dropIndex);

    std::shared_ptr<SpinGameEditorCubit> m_cubit;
    SpinItemEditorServices m_sheetServices;
    CustomAppBar *m_bar = nullptr;
    QWidget *m_liveToggle = nullptr;
    QLabel *m_liveLabel = nullptr;
    QCheckBox *m_liveSwitch = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    SpinRetry *m_retry = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_generalCard = nullptr;
    QWidget *m_weightCard = nullptr;
    QWidget *m_itemsCard = nullptr;
    QWidget *m_distributionCard = nullptr;
    QVBoxLayout *m_distributionRows = nullptr;
    CustomTextField *m_name = nullptr;
    CustomTextField *m_descEn = nullptr;
    CustomTextField *m_descKm = nullptr;
    QCheckBox *m_enabled = nullptr;
    QList<CustomTextField *> m_numbers;
    QList<SpinResponsiveRow *> m_rows;
    QPushButton *m_save = nullptr;
    ArcSpinner *m_saveBusy = nullptr;
    QLabel *m_totalWeight = nullptr;
    SpinWeightBar *m_weightBar = nullptr;
    QPushButton *m_addItem = nullptr;
    QPushButton *m_fab = nullptr;
    SpinItemsList *m_items = nullptr;
    std::shared_ptr<SpinGameDetail> m_shownGame;
    std::optional<SpinStats> m_shownStats;
    std::optional<bool> m_twoColumn;
    bool m_editing = false;
};

} // namespace zv
