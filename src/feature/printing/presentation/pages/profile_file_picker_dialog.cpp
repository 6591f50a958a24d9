/*
 * Shows one folder at a time in a modal list and yields the path of the file the user clicks. A
 * folder change goes through goTo and load, which lists the folder and has render rebuild the
 * rows; a click on a file goes through choose, which stores the path and accepts the dialog. Each
 * row carries its full path and its kind, so a click needs no lookup in the listing. The base
 * constructor builds the widgets but lists nothing: a derived constructor has to call load()
 * itself.
 */
#include "feature/printing/presentation/pages/profile_file_picker_dialog.h"

#include "core/theme/app_theme.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Data kept on each row: the full path, and the kind that decides whether a click enters a folder
// or picks a file.
enum ItemRole { pathRole = Qt::UserRole, kindRole };

const QStringList &profileExtensions()
{
    // Written in lower case without the dot, the form isProfileFileName reduces a name to before
    // the lookup.
    static const QStringList extensions{QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("xml"),
                                        QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("zvp")};
    return extensions;
}

// From the last dot, dot included; none when the only dot leads the name.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot (-1) and a leading one (0): "notes" and ".json" have no extension, while
    // "a.b.csv" gives ".csv".
    if (dot <= 0)
        return {};
    return name.mid(dot);
}

QPushButton *outlinedButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

} // namespace

bool isProfileFileName(const QString &name)
{
    const QString extension = extensionOf(name);
    // "Lab.JSON" gives ".JSON", which becomes "json" and matches. A name ending in a dot gives "."
    // alone, leaving an empty text that is not in the list.
    return !extension.isEmpty() && profileExtensions().contains(extension.mid(1).toLower());
}

ProfileFolderListing listProfileFolder(const ProfileFileSystem &files, const QString &folder, bool withFiles)
{
    ProfileFolderListing out;
    for (const ProfileFolderEntry &entry : files.list(folder)) {
        // An entry that is neither a folder nor a regular file, such as a FIFO, ends up in neither
        // list.
        if (entry.isDirectory)
            out.folders.append(entry.name);
        else if (withFiles && entry.isRegularFile && isProfileFileName(entry.name))
            out.files.append(entry.name);
    }
    // QString's operator< compares UTF-16 code units.
    std::sort(out.folders.begin(), out.folders.end());
    std::sort(out.files.begin(), out.files.end());
    return out;
}

// Leaves the first load() to the derived constructor: listingStarted and listingFailed are
// virtual, and a call from here would reach the base versions instead of the overrides.
ProfileBrowserDialog::ProfileBrowserDialog(const QString &title, QString startFolder,
                                           std::shared_ptr<ProfileFileSystem> files, bool withFiles, QWidget *parent)
    : QDialog(parent), m_files(std::move(files)), m_withFiles(withFiles), m_dir(std::move(startFolder))
{
    setWindowTitle(title);
    setModal(true);
    resize(520, 560);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    auto *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("profileBrowserTitle"));
    heading->setFont(theme.font(TextRole::titleLarge));
    m_path = plainLabel(this);
    m_path->setObjectName(QStringLiteral("profileBrowserPath"));
    m_path->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.onSurfaceVariant.name()));
    // A plain label asks for the full width of its text, so without this a long path would keep
    // the dialog from being narrowed.
    m_path->setMinimumWidth(1);

    auto *up = outlinedButton(QStringLiteral("Up"), QStringLiteral("profileBrowserUp"), this);
    auto *downloads = outlinedButton(QStringLiteral("Downloads"), QStringLiteral("profileBrowserDownloads"), this);
    auto *documents = outlinedButton(QStringLiteral("Documents"), QStringLiteral("profileBrowserDocuments"), this);
    auto *places = new QHBoxLayout;
    places->addWidget(up);
    places->addWidget(downloads);
    places->addWidget(documents);
    places->addStretch();

    m_spinner = busyBar(QStringLiteral("profileBrowserLoading"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("profileBrowserList"));
    m_list->setIconSize(QSize(22, 22));

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("profileBrowserCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(cancel);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->addWidget(heading);
    m_column->addWidget(m_path);
    m_column->addLayout(places);
    // Taken before the spinner and the list are added, so a widget inserted at this index lands
    // above both.
    m_errorSlot = m_column->count();
    m_column->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_column->addWidget(m_list, 1);
    m_column->addLayout(m_buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(up, &QPushButton::clicked, this, [this] {
        const QString parentFolder = m_files->parent(m_dir);
        // A root is its own parent, so "Up" does nothing there instead of listing the same folder
        // again.
        if (parentFolder == m_dir)
            return;
        goTo(parentFolder);
    });
    connect(downloads, &QPushButton::clicked, this, [this] {
        // This is Downloads, or Documents when Downloads is unknown; with neither known the click
        // is ignored.
        const QString folder = m_files->startFolder();
        if (!folder.isEmpty())
            goTo(folder);
    });
    connect(documents, &QPushButton::clicked, this, [this] {
        const QString folder = m_files->documentsFolder();
        if (!folder.isEmpty())
            goTo(folder);
    });
    // Path and kind are copied out of the item first, because render() clears the list and deletes
    // the item. A divider's kind matches neither branch, so a click on it has no effect.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString path = item->data(pathRole).toString();
        const QString kind = item->data(kindRole).toString();
        // The list is rebuilt or the dialog closed only once the click is over.
        QMetaObject::invokeMethod(
            this,
            [this, path, kind] {
                if (kind == QLatin1String("folder"))
                    goTo(path);
                else if (kind == QLatin1String("file"))
                    choose(path);
            },
            Qt::QueuedConnection);
    });
}

ProfileBrowserDialog::~ProfileBrowserDialog() = default;

void ProfileBrowserDialog::goTo(const QString &folder)
{
    m_dir = folder;
    load();
}

void ProfileBrowserDialog::choose(const QString &path)
{
    // Stored before accept(), which ends the dialog and lets the waiting caller read chosen().
    m_chosen = path;
    accept();
}

void ProfileBrowserDialog::listingFailed(const QString &) {}

// Renders twice: first with m_loading set, which empties the list and shows the spinner, then with
// the result. An exception from the listing stops here and reaches the derived dialog as text
// through listingFailed.
void ProfileBrowserDialog::load()
{
    m_loading = true;
    listingStarted();
    render();
    try {
        m_listing = listProfileFolder(*m_files, m_dir, m_withFiles);
    } catch (const std::exception &error) {
        // m_dir has already moved on, so names left from the earlier folder would be joined to the
        // wrong one.
        m_listing = {};
        listingFailed(QString::fromUtf8(error.what()));
    }
    m_loading = false;
    render();
}

void ProfileBrowserDialog::render()
{
    // The label has no useful width before its first layout, so the text is cut to at least 440
    // pixels; the tooltip keeps the full path.
    m_path->setText(m_path->fontMetrics().elidedText(m_dir, Qt::ElideMiddle, std::max(m_path->width(), 440)));
    m_path->setToolTip(plainToolTip(m_dir));
    m_spinner->setVisible(m_loading);
    m_list->setVisible(!m_loading);
    m_list->clear();
    if (m_loading)
        return;
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &name : m_listing.folders) {
        auto *item = new QListWidgetItem(folderIcon, name, m_list);
        item->setData(pathRole, m_files->join(m_dir, name));
        item->setData(kindRole, QStringLiteral("folder"));
    }
    // A divider is added just where both groups have rows, so it never stands first or last.
    if (!m_listing.folders.isEmpty() && !m_listing.files.isEmpty()) {
        auto *divider = new QListWidgetItem(m_list);
        divider->setFlags(Qt::NoItemFlags);
        divider->setSizeHint(QSize(1, 1));
        divider->setBackground(AppTheme::current().scheme().outlineVariant);
        divider->setData(kindRole, QStringLiteral("divider"));
    }
    for (const QString &name : m_listing.files) {
        // The second line shows the extension, as in "lab.json" over ".json". The path below is
        // therefore built from `name`, not from the item's text.
        auto *item = new QListWidgetItem(fileIcon, name + QLatin1Char('\n') + extensionOf(name), m_list);
        item->setData(pathRole, m_files->join(m_dir, name));
        item->setData(kindRole, QStringLiteral("file"));
    }
}

ProfileFilePickerDialog::ProfileFilePickerDialog(QString startFolder, std::shared_ptr<ProfileFileSystem> files,
                                                 QWidget *parent)
    : ProfileBrowserDialog(QStringLiteral("Select profile file"), std::move(startFolder), std::move(files), true,
                           parent)
{
    setObjectName(QStringLiteral("profileFilePickerDialog"));
    // Runs once the base is complete, so the dialog already has its rows when the caller opens it.
    load();
}

} // namespace zv
