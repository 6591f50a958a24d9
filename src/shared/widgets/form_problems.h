#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace zv {

// The one way a form shows why it refused to save. Each field that can be refused has a message
// line under it that keeps the height of one line while empty, so fields never move as problems
// come and go (and a click meant for a field still lands on it). A refused save shows every
// problem at once, scrolls the first into view and gives it the focus.
struct FormProblem {
    QWidget *field = nullptr;
    QLabel *line = nullptr;
    QString text;
};

// A reserved message line, in the theme's error colour.
QLabel *formMessageLine(QWidget *parent, const QString &objectName = {});
// Empties `line` (its place stays).
void clearFormMessage(QLabel *line);
// Shows `problems` (the first one a line is given wins that line), empties the other `lines`,
// brings the first problem's field into view and focuses it. True when there is none.
bool showFormProblems(const QList<QLabel *> &lines, const QList<FormProblem> &problems);
// Brings a refused field into view in its scroll area and gives it the focus (for fields that
// show their own message, such as a validated text field).
void focusFormProblem(QWidget *field);

} // namespace zv
