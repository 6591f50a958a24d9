#pragma once

#include "core/utils/job.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace zv {

// The picker's result: every store, or one.
struct StoreSelection {
    bool allStores = false;
    std::optional<store_admin::AdminStore> store{};
};

// Chooses the moderation page's store filter: all stores, or one of the platform's stores,
// paged by 20 with a search that waits for typing to pause.
class StorePickerDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int searchDebounceMs = 350;
    static constexpr int pageSize = 20;
    static constexpr int loadMoreFromEnd = 240;

    StorePickerDialog(std::shared_ptr<store_admin::StoreManagementRepository> repository, QWidget *parent = nullptr);
    ~StorePickerDialog() override;

    const QList<store_admin::AdminStore> &stores() const { return m_stores; }
    int page() const { return m_page; }
    // The search timer's end, as its timeout does.
    void fireSearchTimer();
    bool searchPending() const;
    // The list's scroll listener: the next page once the end is near.
    void checkScroll();

Q_SIGNALS:
    void chosen(const zv::StoreSelection &selection);

private:
    Job<> fetch(bool reset);
    void render();
    void choose(const StoreSelection &selection);

    std::shared_ptr<store_admin::StoreManagementRepository> m_repository;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_list = nullptr;
    QTimer *m_timer = nullptr;
    QList<store_admin::AdminStore> m_stores;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    int m_page = 1;
    int m_total = 0;
    QString m_searchText;
    QString m_pendingText;
    Newest m_fetches;
};

} // namespace zv
