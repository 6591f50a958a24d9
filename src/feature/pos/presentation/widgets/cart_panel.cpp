#include "feature/pos/presentation/widgets/cart_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

// Stand-in until the cart panel lands: only the draft bar's two actions.
CartPanel::CartPanel(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
                     QWidget *parent)
    : QWidget(parent), m_scope(std::move(scope)), m_onSaveDraft(std::move(onSaveDraft)),
      m_onOpenDrafts(std::move(onOpenDrafts))
{
    setObjectName(QStringLiteral("cartPanel"));
    auto *layout = new QVBoxLayout(this);
    auto *save = new QPushButton(QStringLiteral("Save draft"), this);
    save->setObjectName(QStringLiteral("cartSaveDraft"));
    auto *open = new QPushButton(QStringLiteral("Drafts"), this);
    open->setObjectName(QStringLiteral("cartOpenDrafts"));
    connect(save, &QPushButton::clicked, this, [this] { if (m_onSaveDraft) m_onSaveDraft(); });
    connect(open, &QPushButton::clicked, this, [this] { if (m_onOpenDrafts) m_onOpenDrafts(); });
    layout->addWidget(save);
    layout->addWidget(open);
    layout->addStretch();
}

CartPanel::~CartPanel() = default;

} // namespace zv
