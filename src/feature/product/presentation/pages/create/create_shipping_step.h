#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/create/create_fields.h"

#include <QScrollArea>
#include <QStringList>

#include <functional>

class QComboBox;
class QGridLayout;

namespace zv::create_page {

inline constexpr int shippingWeightRowBreak = 420;
inline constexpr int shippingDimensionRowBreak = 480;

// Lays its widgets out one way below a width and another from it, on the width it is given.
class CreateWidthSwitch final : public QWidget {
    Q_OBJECT
public:
    using Arrange = std::function<void(QGridLayout *grid, bool narrow)>;
    CreateWidthSwitch(int breakpoint, Arrange arrange, QWidget *parent = nullptr);
    bool isNarrow() const { return m_narrow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rearrange(bool narrow);

    int m_breakpoint;
    Arrange m_arrange;
    bool m_narrow = false;
};

// A unit drop-down: the offered units and, when the stored one is not among them, that one too.
QStringList shippingUnitItems(const QStringList &offered, const QString &stored);

// The creation wizard's weight, package size and handling flags. Number fields start from the
// stored values and keep their own text while the step is shown.
class CreateShippingStep final : public QScrollArea {
    Q_OBJECT
public:
    CreateShippingStep(const OrderedVariantMap &data, StepUpdate onUpdate, QWidget *parent = nullptr);
    void setData(const OrderedVariantMap &data);

    CreateWidthSwitch *weightRow() const { return m_weightRow; }
    CreateWidthSwitch *dimensionRow() const { return m_dimensionRow; }

private:
    CField *numberField(const QString &label, const char *key, const QString &name, QWidget *parent);
    QComboBox *unitBox(const QStringList &offered, const char *key, const QString &fallback, const QString &name,
                       QWidget *parent);
    void render();

    OrderedVariantMap m_data;
    StepUpdate m_onUpdate;
    CreateWidthSwitch *m_weightRow;
    CreateWidthSwitch *m_dimensionRow;
    QComboBox *m_weightUnit;
    QComboBox *m_dimensionUnit;
    CSwitchRow *m_fragile;
    CSwitchRow *m_signature;
};

} // namespace zv::create_page
