#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class ImagePicker;
class PlatformCategoryCubit;
class PlatformCategoryRepository;

// The administrators' platform categories: a tree or a list (a grid on wider windows), a
// search per keystroke, status chips, counts of what is loaded, paging, the form and the
// delete confirmation. From 950 wide a sidebar replaces the app bar; its texts are English.
class PlatformCategoryPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopFrom = 950;
    static constexpr int tabletFrom = 600;
    static constexpr int phoneFrom = 300;
    enum class Layout { phone, tablet, desktop };

    // Without a repository the page takes the registry's.
    explicit PlatformCategoryPage(std::shared_ptr<PlatformCategoryRepository> repository = nullptr,
                                  std::shared_ptr<ImagePicker> picker = nullptr, QWidget *parent = nullptr);
    ~PlatformCategoryPage() override;

    static Layout layoutFor(int width);
    Layout currentLayout() const;
    PlatformCategoryCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
