#pragma once

#include "feature/product/domain/entities/analysis_progress.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace zv::create_page {

enum class CheckRowState { pending, active, done, failed };

// The photo analysis's four steps while it runs, and after a failed run.
class AnalysisProgressChecklist final : public QFrame {
    Q_OBJECT
public:
    explicit AnalysisProgressChecklist(QWidget *parent = nullptr);
    void set(const std::optional<AnalysisProgress> &progress, bool analyzing);

    CheckRowState rowState(int row) const { return m_states.value(row, CheckRowState::pending); }
    QString percentText() const;
    int barValue() const;
    bool barShowsError() const { return m_failed; }

private:
    QLabel *m_percent;
    QProgressBar *m_bar;
    QList<QWidget *> m_markers;
    QList<QLabel *> m_labels;
    QList<CheckRowState> m_states;
    QLabel *m_message;
    bool m_failed = false;
    std::optional<AnalysisProgress> m_progress;
    bool m_analyzing = false;
};

// What the analysis found: the detected fields, the photo's text, its colours and timing.
// Starts expanded; a new result keeps the reader's choice.
class AnalysisDetailsCard final : public QFrame {
    Q_OBJECT
public:
    explicit AnalysisDetailsCard(QWidget *parent = nullptr);
    void setResult(const ProductAnalysisResult &result);
    bool isExpanded() const { return m_expanded; }
    void toggle();

private:
    void render();

    std::optional<ProductAnalysisResult> m_result;
    bool m_expanded = true;
    QToolButton *m_header;
    QLabel *m_badge;
    QLabel *m_chevron;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};

} // namespace zv::create_page
