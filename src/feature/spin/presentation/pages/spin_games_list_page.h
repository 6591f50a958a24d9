#pragma once

#include "core/utils/job.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace zv {

class CustomAppBar;
class EasyRefreshController;
class EasyRefresher;
class SpinAdminRepository;
class SpinGamesCubit;
class SpinRetry;
struct SpinGameSummary;

struct SpinGameStatus {
    QString key;
    QColor colour;
    bool operator==(const SpinGameStatus &) const = default;
};
// Not live: inactive; live but switched off or with fewer than two enabled items: paused.
SpinGameStatus spinGameStatus(const SpinGameSummary &game);
// A fraction as a whole percentage ("46%").
QString spinWinRateText(double winRate);
// Red below zero, green otherwise.
QColor spinNetCoinsColour(qint64 netCoins);

struct SpinGamesListServices {
    std::shared_ptr<SpinAdminRepository> repository;
    // Opens a game's editor and completes when it is closed; by default pushed on the page's
    // navigator.
    std::function<Job<>(QWidget *from, QString gameId)> openEditor;
    // The name typed in the new-game dialog, or none when it is cancelled; the dialog by default.
    std::function<Job<std::optional<QString>>(QWidget *from)> promptName;
    // Whether the game may be deleted; the confirmation dialog by default.
    std::function<Job<bool>(QWidget *from, QString name)> confirmDelete;
};

// The administrators' spin-wheel games on "/spin-games": overall statistics, one card per game
// with its status and metrics, and creating, opening, switching and deleting games.
class SpinGamesListPage final : public QWidget {
    Q_OBJECT
public:
    explicit SpinGamesListPage(SpinGamesListServices services, QWidget *parent = nullptr);
    ~SpinGamesListPage() override;

    SpinGamesCubit &cubit() const { return *m_cubit; }
    void createGame();
    void toggleGame(const QString &id);
    void deleteGame(const QString &id);
    void openEditor(const QString &id);

    static SpinGamesListPage *fromRegistry(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void renderStats();
    void renderGames();
    void relayout();
    Job<> runCreate();
    Job<> runToggle(SpinGameSummary game);
    Job<> runDelete(SpinGameSummary game);
    Job<> runOpen(QString id);
    Job<> runRefresh();
    std::optional<SpinGameSummary> gameOf(const QString &id) const;

    SpinGamesListServices m_services;
    std::shared_ptr<SpinGamesCubit> m_cubit;
    CustomAppBar *m_bar = nullptr;
    QPushButton *m_newGame = nullptr;
    QPushButton *m_fab = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    SpinRetry *m_retry = nullptr;
    std::shared_ptr<EasyRefreshController> m_refreshController;
    EasyRefresher *m_refresher = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_statsBox = nullptr;
    QGridLayout *m_statsGrid = nullptr;
    QList<QWidget *> m_statTiles;
    QLabel *m_noGames = nullptr;
    QWidget *m_gamesBox = nullptr;
    QGridLayout *m_gamesGrid = nullptr;
    QList<QWidget *> m_gameCards;
};

} // namespace zv
