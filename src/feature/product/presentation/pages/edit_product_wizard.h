#pragma once

#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"
#include "feature/product/presentation/pages/edit/edit_basic_info_step.h"
#include "feature/product/presentation/pages/edit/edit_media_step.h"
#include "feature/product/presentation/pages/product_editor_registry.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zv {

class CurrencyRepository;
class ProductRepository;

namespace edit_wizard {
class EditDesktopStepRail;
class EditInventoryStep;
class EditMediaUploads;
class EditStepProgressBar;
}

// What the editing wizard's steps reach beyond the detail state.
struct EditWizardDeps {
    edit_wizard::EditBasicDeps basic;
    edit_wizard::EditMediaDeps media;
    std::shared_ptr<ProductRepository> repository;
    std::shared_ptr<CurrencyRepository> currency;
};

// The registry's services: the scanner on the navigator that holds the page, the brand sheet,
// the registered product and currency repositories.
EditWizardDeps editWizardDeps();

// The seven-step editor shown in place of the product detail while it edits. It draws from the
// detail state it is given and reports every action through the four callbacks; it owns no
// business state.
class EditProductWizard final : public ProductEditorView {
    Q_OBJECT
public:
    EditProductWizard(const ProductDetailState &state, ProductEditorCallbacks callbacks, EditWizardDeps deps,
                      QWidget *parent = nullptr);
    ~EditProductWizard() override;

    void setState(const ProductDetailState &state) override;
    bool isWide() const { return m_wide; }
    QWidget *stepView() const { return m_stepView; }

    // The controls' actions.
    void back();
    void next();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void applyWidth();
    void showStep(int step);
    QWidget *buildStep(int step);
    void feedStep();
    bool inventoryBusy() const;
    void inventoryBusyChanged();

    ProductDetailState m_state;
    ProductEditorCallbacks m_callbacks;
    EditWizardDeps m_deps;
    // The media step's pictures and uploads, kept while the wizard edits.
    std::shared_ptr<edit_wizard::EditMediaUploads> m_media;
    bool m_wide = false;
    int m_shownStep = -1;
    int m_iconStep = -1;

    QToolButton *m_leading;
    QLabel *m_title;
    QLabel *m_counter;
    QPushButton *m_save;
    QWidget *m_saving;
    QLabel *m_savingText;
    edit_wizard::EditStepProgressBar *m_progress;
    edit_wizard::EditDesktopStepRail *m_rail;
    QWidget *m_railDivider;
    QStackedWidget *m_steps;
    QPointer<QWidget> m_stepView;
    // The inventory step outlives a step change while its variant work runs, so that work ends.
    QPointer<edit_wizard::EditInventoryStep> m_inventory;
    QWidget *m_navInner;
    QPushButton *m_back;
    QPushButton *m_next;
    QWidget *m_nextSpinner;
};

} // namespace zv
