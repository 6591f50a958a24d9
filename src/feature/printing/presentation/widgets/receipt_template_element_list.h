#pragma once

#include "feature/printing/presentation/widgets/receipt_template_editing.h"

#include <QScrollArea>

class QFrame;
class QVBoxLayout;

namespace zv {

// The designer's rows, one per element, each with a drag handle, edit, show/hide and (for
// removable kinds) remove. It only reports; the designer changes the list and hands it back.
class ReceiptTemplateElementList final : public QScrollArea {
    Q_OBJECT
public:
    explicit ReceiptTemplateElementList(QWidget *parent = nullptr);

    void setElements(const ReceiptElementList &elements);
    int rowCount() const { return int(m_rows.size()); }
    QWidget *row(int index) const { return m_rows.value(index); }

    // A handle drag: `y` in the rows' own coordinates. The drop index counts the dragged row
    // still in place, as the designer expects it.
    void beginDrag(int index);
    void dragTo(int y);
    void endDrag(int y);
    int dropIndexAt(int y) const;

Q_SIGNALS:
    void editRequested(int index);
    void visibilityToggled(int index);
    void removeRequested(int index);
    void reordered(int oldIndex, int newIndex);

private:
    QWidget *buildRow(const ReceiptTemplateElement &element, int index);

    QWidget *m_body;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
    QFrame *m_dropMarker;
    int m_dragging = -1;
};

} // namespace zv
