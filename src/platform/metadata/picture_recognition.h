#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

namespace vantrel {

// Lets a recognition in progress be called off: it reads the caller's flag.
class RecognitionHandle {
public:
    RecognitionHandle() = default;
    explicit RecognitionHandle(const std::atomic<bool>* callerCancelled) : m_caller(callerCancelled) {}
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled || (m_caller && m_caller->load()); }

private:
    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool>* m_caller = nullptr;
};

// One page of a PDF rendered to a bitmap of the given size.
struct PageImage {
    QString file;
    int page = 0;
    QSize size;
};

struct PdfPage {
    QString text;          // the page's text layer
    double width = 0;      // media box, in points
    double height = 0;
};

struct PdfDocumentInfo {
    bool isLocked = false;
    std::vector<PdfPage> pages;
};

struct ImageClassification {
    QString identifier;
    float confidence = 0;
    bool operator==(const ImageClassification&) const = default;
};

// What the machine can tell about the contents of pictures and scanned
// documents: text recognition, PDF pages and image classification.
// Thread-safe; calls block and belong on background workers.
class PictureRecognition {
public:
    virtual ~PictureRecognition() = default;

    // The text of a picture file's first image, line breaks kept. Nothing
    // when the picture can't be loaded or the recognition fails or is
    // cancelled; empty when no text was found.
    virtual std::optional<QString> readText(const QString& file, const RecognitionHandle& handle) = 0;

    // Opens a PDF; nothing when it cannot be opened.
    virtual std::optional<PdfDocumentInfo> openPdf(const QString& file) = 0;
    // Renders one page (0-based) into a bitmap of `size`; nothing on failure.
    virtual std::optional<PageImage> renderPdfPage(const QString& file, int page, QSize size) = 0;
    // Recognises the text of a rendered page, line breaks kept; nothing on
    // failure or cancellation, empty when no text was found.
    virtual std::optional<QString> recognizeText(const PageImage& image, const RecognitionHandle& handle) = 0;

    // Classifies a picture on a thumbnail whose longer side is at most
    // `maxPixelSize`, turned by the file's orientation. Nothing when the
    // picture can't be decoded or the classification fails.
    virtual std::optional<std::vector<ImageClassification>> classify(const QString& file, int maxPixelSize) = 0;
};

} // namespace vantrel
