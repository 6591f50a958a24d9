#pragma once

#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace zv {

// Elements are immutable once in the list: the list and its history snapshots share them,
// so a snapshot copies pointers, never element values.
using SharedReceiptElement = std::shared_ptr<const ReceiptTemplateElement>;
using ReceiptElementList = QList<SharedReceiptElement>;

// The icon name (a Material icon) of an element kind, as the list rows and the add sheet show it.
QString receiptElementTypeIcon(ReceiptElementType type);

// One group of the add sheet: its title and the kinds it still offers, in order.
struct ReceiptAddCategory {
    QString title;
    QList<ReceiptElementType> kinds;

    bool operator==(const ReceiptAddCategory &) const = default;
};

// The add sheet's groups for a list holding `present`: "Layout" and "Custom" always offer
// everything; the others leave out kinds already present, and a group with nothing left
// is dropped.
QList<ReceiptAddCategory> receiptAddCategories(const QSet<ReceiptElementType> &present);

// A new element of `type` with every default, placed after `countBefore` elements.
ReceiptTemplateElement newReceiptElement(ReceiptElementType type, int countBefore);

// The row text under a kind's label: "Required" for kinds a template must keep, else the
// element's own value, else its custom text; empty for none.
QString receiptElementSubtitle(const ReceiptTemplateElement &element);

// The list being edited, with its undo history of at most `historyLimit` snapshots. Logo
// switch and height are kept beside it: they are no history steps.
class ReceiptTemplateEditing {
public:
    static constexpr int historyLimit = 50;

    // Opens on the template's elements sorted by `order` (equal orders keep their stored
    // order); the opening list is the first snapshot.
    explicit ReceiptTemplateEditing(const ReceiptTemplateEntity &start);

    const ReceiptElementList &elements() const { return m_elements; }
    int count() const { return int(m_elements.size()); }
    const ReceiptTemplateElement &at(int index) const { return *m_elements.at(index); }
    QSet<ReceiptElementType> presentKinds() const;

    bool showLogo() const { return m_showLogo; }
    double logoHeightMm() const { return m_logoHeightMm; }
    void setShowLogo(bool on) { m_showLogo = on; }
    void setLogoHeightMm(double mm) { m_logoHeightMm = mm; }

    // Each of these is one history step; false when nothing was done (and nothing recorded).
    bool add(ReceiptElementType type);
    // `newIndex` counts the dragged row still in place, so a move down lands one before it.
    bool reorder(int oldIndex, int newIndex);
    bool remove(int index);
    bool toggleVisibility(int index);
    bool replace(int index, const ReceiptTemplateElement &element);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < int(m_history.size()) - 1; }
    bool undo();
    bool redo();
    int snapshotCount() const { return int(m_history.size()); }
    // Snapshot `index`; tests use it to see that snapshots share element values.
    const ReceiptElementList &snapshot(int index) const { return m_history.at(index); }

    // The saved form: elements in list order with `order` 0, 1, 2, ...
    ReceiptTemplateEntity currentTemplate() const;

private:
    void pushHistory();

    ReceiptElementList m_elements;
    bool m_showLogo;
    double m_logoHeightMm;
    QList<ReceiptElementList> m_history;
    int m_position = -1;
};

} // namespace zv
