#pragma once

#include "platform/metadata/picture_recognition.h"

#include <QHash>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// Recognition answers scripted by the simulated Mac's scenario section
// "pictures": an object keyed by the lower-case SHA-256 digest of a file.
//   {"<digest>": {"text": "...", "labels": [{"identifier": "golden_retriever", "confidence": 0.9}],
//                 "pdf": {"locked": false, "pages": [{"text": "", "width": 595, "height": 842,
//                                                     "recognizedText": "..."}]}}}
// Pictures must really decode (Qt's image readers); a decodable picture the
// table doesn't know shows no text and no labels. A file starting "%PDF" that
// the table doesn't know is a one-page document with neither text nor scan.
class SimulatedPictureRecognition final : public PictureRecognition {
public:
    explicit SimulatedPictureRecognition(const nlohmann::json& pictures);
    ~SimulatedPictureRecognition() override;

    std::optional<QString> readText(const QString& file, const RecognitionHandle& handle) override;
    std::optional<PdfDocumentInfo> openPdf(const QString& file) override;
    std::optional<PageImage> renderPdfPage(const QString& file, int page, QSize size) override;
    std::optional<QString> recognizeText(const PageImage& image, const RecognitionHandle& handle) override;
    std::optional<std::vector<ImageClassification>> classify(const QString& file, int maxPixelSize) override;

    // Tests: called before every read of a file (for example to cancel there).
    void setBeforeRead(std::function<void(const QString& file)> hook);
    // Tests: the bitmap sizes asked for, in order.
    std::vector<QSize> renderedSizes() const;
    int readCount() const;

    static QString digestOf(const QString& file);

private:
    struct Page {
        PdfPage info;
        QString recognized;
    };
    struct Answer {
        QString text;
        std::vector<ImageClassification> labels;
        bool hasPdf = false;
        bool locked = false;
        std::vector<Page> pages;
    };
    const Answer* answerFor(const QString& file, QString* digest = nullptr) const;
    void beforeRead(const QString& file);

    QHash<QString, Answer> m_answers;
    mutable std::mutex m_mutex;
    std::function<void(const QString&)> m_beforeRead;
    std::vector<QSize> m_rendered;
    int m_reads = 0;
};

} // namespace vantrel
