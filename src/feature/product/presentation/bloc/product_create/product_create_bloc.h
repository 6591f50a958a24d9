#pragma once

#include "feature/product/presentation/bloc/product_create/product_create_event.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "shared/bloc/bloc.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace zv {

class ChunkedUpload;
class ImagePicker;
class ProductCreateDrafts;
class ProductRepository;
class StreamSubscription;

// What the creation wizard's holder needs besides the repository. Left empty, the device id
// comes from DeviceIdService, nothing is picked and typed work is kept nowhere.
struct ProductCreateServices {
    std::shared_ptr<ImagePicker> picker{};
    std::function<QString()> deviceId{};
    // Typed work of one user and store, kept between openings.
    std::shared_ptr<ProductCreateDrafts> drafts{};
    QString draftsKey{};
    int draftsSaveDelayMs = 500;
};

// The creation wizard's state holder, over the device's service-side draft: the lookup,
// data changes, gated submission, chunked media uploads that resume, and photo analysis.
// Handlers run concurrently; each emission starts from the state current at that moment.
class ProductCreateBloc final : public Bloc<ProductCreateEvent, ProductCreateState> {
    Q_OBJECT
public:
    explicit ProductCreateBloc(std::shared_ptr<ProductRepository> repository, ProductCreateServices services = {},
                               QObject *parent = nullptr);
    ~ProductCreateBloc() override;

    // The seller chose to discard: the typed work kept between openings goes, now and at close.
    void forgetTypedWork();

protected:
    Job<> onEvent(ProductCreateEvent event) override;
    void onClose() override;

private:
    struct Turns;

    Job<> onCheckDrafts();
    void onDataUpdated(const OrderedVariantMap &data);
    void onImageRemoved(int index);
    // Tells the service's draft which of its photos are left, so that a removed one does not
    // come back with the draft.
    Job<> sendDraftImages(QString draftId);
    Job<> onSubmitted();
    void coverStep(const PickedFile &photo);
    void enqueuePendingMediaUploads();
    void onMediaImagesPicked();
    void addPickedImages(const QList<PickedFile> &picked);
    Job<> onChunkedUpload(product_create::MediaChunkedUploadRequested request);
    void afterUploadCompleted();
    void onImagePicked(PickSource source);
    void startAnalysis(const PickedFile &file);
    void runAnalysisStream(const PickedFile &file);
    void onAnalysisDismissed();

    template <class F> void update(F change);
    void scheduleDraftsSave();
    void saveDrafts();

    std::shared_ptr<ProductRepository> m_repository;
    ProductCreateServices m_services;
    QHash<QString, std::shared_ptr<ChunkedUpload>> m_uploads;
    // URLs handed to a photo already: the draft's own and earlier completions'.
    QSet<QString> m_takenUrls;
    std::shared_ptr<Turns> m_turns;
    std::unique_ptr<StreamSubscription> m_analysis;
    int m_analysisRun = 0;
    bool m_creating = false;
    QTimer *m_draftsTimer = nullptr;
    bool m_typedWorkForgotten = false;
};

} // namespace zv
