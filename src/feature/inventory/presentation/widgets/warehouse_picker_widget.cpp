/*
 * Shows a warehouse field and, on a click, a sheet of rows to choose from, both fed by one list
 * holder that the field owns. The constructor asks for the first page; each state change then
 * redraws an open sheet and lets the field try to choose by itself. A row picked in the sheet
 * comes back through a callback to pick(). Both ways of choosing end in m_selected, and once that
 * is set the automatic choice stays off. The sheet borrows the holder, so it must be gone before
 * the field's members are.
 */
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"

#include "core/theme/app_theme.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {

// The sheet's list follows the picker's holder for as long as it is open.
class WarehousePickerSheet final : public BottomSheet {
public:
    WarehousePickerSheet(WarehouseListBloc &bloc, std::optional<QString> chosenId,
                         std::function<void(const Warehouse &)> onPicked, QWidget *anchor)
        : BottomSheet(anchor, true, 640), m_bloc(bloc), m_chosenId(std::move(chosenId)),
          m_onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("warehousePickerSheet"));
        setHeights(SheetHeights{0.55, 0.35, 0.9});
        auto *title = plainLabel(QStringLiteral("Select Warehouse"), this);
        QFont font = title->font();
        font.setBold(true);
        font = scaledFont(font, 1.2);
        title->setFont(font);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_host = new QWidget(scroll);
        auto *hostColumn = new QVBoxLayout(m_host);
        hostColumn->setContentsMargins(0, 0, 0, 0);
        hostColumn->setSpacing(0);
        scroll->setWidget(m_host);
        column()->addWidget(title);
        column()->addWidget(divider);
        column()->addWidget(scroll, 1);
        connect(&m_bloc, &StateHolder::stateChanged, this, [this] { render(); });
        // The holder may have its list already and send nothing more, so the present state is
        // drawn once here.
        render();
    }

private:
    // Rebuilds the whole content from the holder's state: one centred widget for loading, failure
    // or an empty list, else one button per warehouse.
    void render()
    {
        auto *hostColumn = static_cast<QVBoxLayout *>(m_host->layout());
        clearLayout(hostColumn);
        const WarehouseListState &state = m_bloc.state();
        // Equal stretches above and below keep the single widget in the middle of the height.
        auto centred = [&](QWidget *widget) {
            hostColumn->addStretch(1);
            hostColumn->addWidget(widget, 0, Qt::AlignHCenter);
            hostColumn->addStretch(1);
        };
        if (state.status == WarehouseListStatus::loading) {
            centred(new LoadingWidget(std::nullopt, m_host));
            return;
        }
        if (state.status == WarehouseListStatus::failure) {
            auto *text = plainLabel(state.errorMessage.value_or(QStringLiteral("Failed to load warehouses")), m_host);
            text->setObjectName(QStringLiteral("warehouseSheetMessage"));
            text->setWordWrap(true);
            centred(text);
            return;
        }
        // Tested after loading and failure, whose row lists may be empty too and would otherwise
        // read as no warehouses.
        if (state.list.rows.isEmpty()) {
            auto *text = plainLabel(QStringLiteral("No warehouses available"), m_host);
            text->setObjectName(QStringLiteral("warehouseSheetMessage"));
            centred(text);
            return;
        }
        const ColorScheme &s = AppTheme::current().scheme();
        for (qsizetype i = 0; i < state.list.rows.size(); ++i) {
            const Warehouse &warehouse = state.list.rows.at(i);
            // Lines go between rows only: three warehouses get two lines.
            if (i > 0) {
                auto *line = new QFrame(m_host);
                line->setFrameShape(QFrame::HLine);
                hostColumn->addWidget(line);
            }
            // An unset m_chosenId equals no id, so nothing is marked before a first choice.
            const bool chosen = m_chosenId == warehouse.id;
            auto *rowButton = new QPushButton(m_host);
            rowButton->setObjectName(QStringLiteral("warehouseRow_") + warehouse.id);
            rowButton->setFlat(true);
            rowButton->setMinimumHeight(56);
            auto *row = new QHBoxLayout(rowButton);
            row->setContentsMargins(8, 6, 8, 6);
            auto *icon = plainLabel(QStringLiteral("\u2302"), rowButton);
            auto *texts = new QVBoxLayout;
            auto *name = plainLabel(warehouse.name, rowButton);
            auto *code = plainLabel(warehouse.code, rowButton);
            code->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
            if (chosen) {
                icon->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
                name->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(s.primary.name()));
            }
            texts->addWidget(name);
            texts->addWidget(code);
            row->addWidget(icon);
            row->addLayout(texts, 1);
            if (chosen) {
                auto *check = plainLabel(QStringLiteral("\u2713"), rowButton);
                check->setObjectName(QStringLiteral("warehouseChosenMark"));
                check->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
                row->addWidget(check);
            }
            // Mouse events pass through the labels to the button that holds them. The loop stands
            // after the tick so that one is covered too.
            for (QLabel *label : rowButton->findChildren<QLabel *>())
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The warehouse is captured by value, since the loop variable refers into the holder's
            // list, which a later state may replace.
            connect(rowButton, &QPushButton::clicked, this, [this, warehouse] {
                // The callback is copied out before finish(), so the call after it needs no member
                // of a sheet that is already closing.
                auto onPicked = m_onPicked;
                finish();
                if (onPicked)
                    onPicked(warehouse);
            });
            hostColumn->addWidget(rowButton);
        }
        hostColumn->addStretch(1);
    }

    WarehouseListBloc &m_bloc;
    // Fixed when the sheet is built; a redraw keeps the same mark.
    std::optional<QString> m_chosenId;
    std::function<void(const Warehouse &)> m_onPicked;
    QWidget *m_host;
};

} // namespace

WarehousePickerWidget::WarehousePickerWidget(std::shared_ptr<WarehouseRepository> repository, Options options,
                                             QWidget *parent)
    : QWidget(parent), m_options(std::move(options)),
      m_bloc(std::make_unique<WarehouseListBloc>(std::move(repository)))
{
    setObjectName(QStringLiteral("warehousePicker"));
    const ColorScheme &s = AppTheme::current().scheme();
    m_field = new QPushButton(this);
    m_field->setObjectName(QStringLiteral("warehouseField"));
    m_field->setFlat(true);
    m_field->setMinimumHeight(56);
    m_field->setStyleSheet(QStringLiteral("QPushButton#warehouseField { border: 1px solid %1; border-radius: 8px; }")
                               .arg(s.outline.name()));
    auto *row = new QHBoxLayout(m_field);
    row->setContentsMargins(12, 4, 12, 4);
    auto *texts = new QVBoxLayout;
    auto *caption = plainLabel(m_options.label, m_field);
    QFont small = caption->font();
    small = scaledFont(small, 0.85);
    caption->setFont(small);
    m_value = plainLabel(m_field);
    m_value->setObjectName(QStringLiteral("warehouseFieldValue"));
    texts->addWidget(caption);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    row->addWidget(plainLabel(QStringLiteral("\u25BE"), m_field));
    for (QLabel *label : m_field->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_field);
    renderField();

    connect(m_field, &QPushButton::clicked, this, [this] { showPicker(); });
    // Connected before the first request is added, so that no state resulting from it can pass
    // unseen.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { onListState(); });
    FetchWarehouses firstPage;
    firstPage.page = 1;
    firstPage.limit = WarehouseListBloc::pageSize;
    m_bloc->add(firstPage);
}

WarehousePickerWidget::~WarehousePickerWidget()
{
    // The sheet refers to *m_bloc, which is destroyed with the members, so it is deleted here at
    // once and before the holder closes. The QPointer is null if the sheet has already gone.
    if (m_sheet)
        delete m_sheet.data();
    m_bloc->close();
}

// Makes the automatic choice. It runs on each state change, so a list without a match leaves the
// field open and a later successful one is tried again.
void WarehousePickerWidget::onListState()
{
    const WarehouseListState &state = m_bloc->state();
    // A warehouse already chosen, by the user or from an earlier list, is never replaced here.
    if (state.status != WarehouseListStatus::success || m_selected)
        return;
    if (!m_options.initialWarehouseId && !m_options.autoSelectFirst)
        return;
    if (state.list.rows.isEmpty())
        return;
    std::optional<Warehouse> taken;
    if (m_options.initialWarehouseId) {
        for (const Warehouse &warehouse : state.list.rows)
            if (warehouse.id == *m_options.initialWarehouseId) {
                taken = warehouse;
                break;
            }
    }
    // With initial id w9 and rows w1 and w2 the search finds nothing: autoSelectFirst then takes
    // w1, and without it the field stays unselected. first() needs a row, which the empty check
    // above ensures.
    if (!taken && m_options.autoSelectFirst)
        taken = state.list.rows.first();
    if (!taken)
        return;
    // Runs before m_selected is set, so selectedWarehouse() is still empty inside this callback;
    // pick() does it the other way round.
    if (m_options.onResolved)
        m_options.onResolved(*taken);
    m_selected = taken;
    renderField();
}

void WarehousePickerWidget::renderField()
{
    const ColorScheme &s = AppTheme::current().scheme();
    if (m_selected) {
        m_value->setText(m_selected->name);
        m_value->setStyleSheet(QString());
    } else {
        m_value->setText(QStringLiteral("Select warehouse"));
        m_value->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    }
}

void WarehousePickerWidget::showPicker()
{
    // One sheet at a time: the QPointer turns null when the sheet is destroyed, and only then can
    // another open.
    if (m_sheet)
        return;
    // The sheet keeps the callback, so it holds a guarded pointer and does nothing once the field
    // is gone.
    QPointer<WarehousePickerWidget> self(this);
    m_sheet = new WarehousePickerSheet(
        *m_bloc, m_selected ? std::optional<QString>(m_selected->id) : std::nullopt,
        [self](const Warehouse &warehouse) {
            if (self)
                self->pick(warehouse);
        },
        this);
    m_sheet->open();
}

void WarehousePickerWidget::pick(const Warehouse &warehouse)
{
    // Set first so that onChanged already sees the new choice through selectedWarehouse().
    m_selected = warehouse;
    renderField();
    if (m_options.onChanged)
        m_options.onChanged(warehouse);
}

} // namespace zv
