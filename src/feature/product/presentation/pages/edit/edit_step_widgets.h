#pragma once

// The building blocks the editing wizard's steps share; private to the product pages.

#include "core/enums/product_status.h"

#include "shared/widgets/number_field_check.h"

#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zv::edit_wizard {

// A step's change callback: one key of the edit data and its new value (none included).
using EditChange = std::function<void(const QString &key, const QVariant &value)>;

// A step's column of cards, scrolling vertically; from the wide layout on at most 920 wide
// and centred.
class EditStepScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit EditStepScrollView(QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QWidget *column() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
};

// A flat outlined card: the icon and the title, then the children.
class EditCard final : public QFrame {
    Q_OBJECT
public:
    EditCard(const QString &title, const QString &icon, QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

struct EFieldOptions {
    QString hint;
    std::optional<QString> helperText;
    QString icon;
    QString prefixText;
    bool readOnly = false;
    bool decimal = false;
    // A widget at the end of the box; the field takes it.
    QWidget *suffix = nullptr;
    std::function<std::optional<QString>(const QString &)> validator;
    // A field for a number: its text is read through this rule (its message first), and the
    // keyboard asks for digits.
    std::optional<NumberRule> number;
};

// A filled, outlined one-line field over its own editor. Its check runs once the user has
// typed in it; without a message the helper text stands under it.
class EField final : public QWidget {
    Q_OBJECT
public:
    EField(const QString &label, const QString &text, std::function<void(const QString &)> onChanged, EFieldOptions options,
           QWidget *parent = nullptr);
    QLineEdit *editor() const { return m_edit; }
    // Sets the text as the program, without reporting it.
    void setText(const QString &text);
    void setPrefixText(const QString &prefix);
    void setHelperText(const std::optional<QString> &helper);
    QString message() const;
    // Runs the check now, as if the user had typed: a refused step shows its message.
    void showCheck();

private:
    void refreshMessage();

    QLineEdit *m_edit;
    QLabel *m_prefix;
    QLabel *m_message;
    std::function<void(const QString &)> m_onChanged;
    EFieldOptions m_options;
    bool m_interacted = false;
};

// A tinted panel with an information symbol and a short message.
class EditInfoBanner final : public QFrame {
    Q_OBJECT
public:
    explicit EditInfoBanner(const QString &message, QWidget *parent = nullptr);
};

// Gives an input the steps' filled, outlined look with a label over it and the hint inside;
// returns the labelled column holding it.
QWidget *editInputDeco(QWidget *input, const QString &label, const QString &hint = QString());

// One chip for each of active, inactive, draft and archived, wrapping; the current one in its
// colour. Choosing a chip reports it, also when it is already chosen.
class EditStatusChipSelector final : public QWidget {
    Q_OBJECT
public:
    EditStatusChipSelector(std::optional<ProductStatus> current, std::function<void(ProductStatus)> onChosen,
                           QWidget *parent = nullptr);
    void setCurrent(std::optional<ProductStatus> current);
    QPushButton *chip(ProductStatus status) const;

private:
    void render();

    std::optional<ProductStatus> m_current;
    std::function<void(ProductStatus)> m_onChosen;
    QList<QPushButton *> m_chips;
};

} // namespace zv::edit_wizard
