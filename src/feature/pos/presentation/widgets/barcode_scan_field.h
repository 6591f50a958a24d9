#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zv {

class PosProductCubit;
struct PosProductEntity;

// Refuses a code equal to the previous attempt's when it comes less than the window after it.
// Every attempt, refused or not, becomes the previous one.
class BarcodeScanDebouncer {
public:
    explicit BarcodeScanDebouncer(int windowMs = 800) : m_windowMs(windowMs) {}
    bool shouldProcess(const QString &code, qint64 nowMs);

private:
    int m_windowMs;
    std::optional<QString> m_previous;
    std::optional<qint64> m_previousAt;
};

// The time the scan field runs on: what "now" is and how it waits. Tests drive both.
struct ScanClock {
    std::function<qint64()> nowMs;
    // Calls `action` after `ms`, unless `context` is gone by then.
    std::function<void(int ms, QObject *context, std::function<void()> action)> later;

    static ScanClock system();
};

// The keyboard-wedge scanner's input: characters less than 200 ms apart, ended by Return,
// make a code; the keypad's Enter does not end one. An accepted code goes into the search
// (the barcode action), is looked up on the product list and a found product goes to the
// found action. A code completed while a lookup runs waits for it, so no scan is lost.
class BarcodeScanField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bufferMs = 200;
    static constexpr int duplicateWindowMs = 800;
    static constexpr int resultMs = 1800;

    BarcodeScanField(std::shared_ptr<PosProductCubit> products, std::function<void(const PosProductEntity &)> onFound,
                     std::function<void(const QString &)> onBarcode, QWidget *parent = nullptr,
                     ScanClock clock = ScanClock::system());
    ~BarcodeScanField() override;

    // Hands the owner a function that gives this field the keyboard focus.
    void setFocusRegistration(std::function<void(std::function<void()>)> registration);
    // Told the code whose lookup has ended, whatever it found.
    void setOnLookupEnded(std::function<void(const QString &)> onLookupEnded) { m_onLookupEnded = std::move(onLookupEnded); }

    bool isBusy() const { return m_busy; }
    // True while a found product is with the found action: what it did with it may be told
    // through report(), so that the box says what happened to the scan.
    bool isHandingOn() const { return m_handingOn; }
    void report(bool success, const QString &message);
    bool isStatusShown() const { return m_statusShown; }
    bool isSuccess() const { return m_success; }
    QString statusText() const;
    QString lastCode() const { return m_lastCode.value_or(QString()); }
    QString buffer() const { return m_buffer; }
    int queuedCount() const { return int(m_queue.size()); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void processBarcode(const QString &code);
    void lookUp(const QString &code);
    void endLookupOf(const QString &code);
    void finishLookup();
    void showStatus(bool success, QString message);
    void hideStatus();
    void refreshView();
    void takeFocus();

    std::shared_ptr<PosProductCubit> m_products;
    std::function<void(const PosProductEntity &)> m_onFound;
    std::function<void(const QString &)> m_onBarcode;
    std::function<void(std::function<void()>)> m_focusRegistration;
    std::function<void(const QString &)> m_onLookupEnded;
    ScanClock m_clock;
    BarcodeScanDebouncer m_debouncer{duplicateWindowMs};
    QString m_buffer;
    quint64 m_bufferGeneration = 0;
    quint64 m_statusGeneration = 0;
    std::optional<QString> m_lastCode;
    bool m_statusShown = false;
    bool m_handingOn = false;
    bool m_success = false;
    bool m_busy = false;
    bool m_registered = false;
    std::optional<QString> m_message;
    QStringList m_queue;

    QWidget *m_box;
    QLabel *m_hint;
    QLabel *m_spinner;
    QLabel *m_code;
    QWidget *m_card;
    QLabel *m_cardIcon;
    QLabel *m_cardText;
};

} // namespace zv
