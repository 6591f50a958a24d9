#pragma once

#include "core/utils/job.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "shared/bloc/paged_loader.h"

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

    const QList<store_admin::AdminStore> &stores() const { return m_stores.rows; }
    int page() const { return m_stores.page > 0 ? m_stores.page : 1; }
    // The search timer's end, as its timeout does.
    void fireSearchTimer();
    bool searchPending() const;
    // The list's scroll listener: the next page once the end is near.
    void checkScroll();

Q_SIGNALS:
    void chosen(const zv::StoreSelection &selection);

private:
    struct ListAccess;
    // A reset asks page 1 of the kept search; otherwise the next page of the list shown.
    Job<> fetch(bool reset);
    Job<PagedAnswer<store_admin::AdminStore>> fetchPage(QString search, int page);
    void render();
    void choose(const StoreSelection &selection);

    std::shared_ptr<store_admin::StoreManagementRepository> m_repository;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_list = nullptr;
    QTimer *m_timer = nullptr;
    // The stores of the pages loaded, under the trimmed search they answer.
    PagedList<store_admin::AdminStore, QString> m_stores;
    PagedLoader<store_admin::AdminStore, QString> m_pages{pageSize, "[StorePickerDialog]"};
    QString m_searchText;
    QString m_pendingText;
};

} // namespace zv
