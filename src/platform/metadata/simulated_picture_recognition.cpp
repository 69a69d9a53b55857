#include "platform/metadata/simulated_picture_recognition.h"

#include "kit/base/json.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

namespace vantrel {

SimulatedPictureRecognition::SimulatedPictureRecognition(const nlohmann::json& pictures) {
    if (!pictures.is_object()) return;
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        const auto& value = it.value();
        if (!value.is_object()) continue;
        Answer answer;
        json::read(value, "text", answer.text);
        if (auto labels = value.find("labels"); labels != value.end() && labels->is_array()) {
            for (const auto& l : *labels) {
                ImageClassification c;
                if (!json::read(l, "identifier", c.identifier)) continue;
                double confidence = 0;
                json::read(l, "confidence", confidence);
                c.confidence = float(confidence);
                answer.labels.push_back(c);
            }
        }
        if (auto pdf = value.find("pdf"); pdf != value.end() && pdf->is_object()) {
            answer.hasPdf = true;
            json::read(*pdf, "locked", answer.locked);
            if (auto pages = pdf->find("pages"); pages != pdf->end() && pages->is_array()) {
                for (const auto& p : *pages) {
                    Page page;
                    page.info.width = 612;
                    page.info.height = 792;
                    json::read(p, "text", page.info.text);
                    json::read(p, "width", page.info.width);
                    json::read(p, "height", page.info.height);
                    json::read(p, "recognizedText", page.recognized);
                    answer.pages.push_back(page);
                }
            }
        }
        m_answers.insert(QString::fromStdString(it.key()).toLower(), answer);
    }
}

SimulatedPictureRecognition::~SimulatedPictureRecognition() = default;

QString SimulatedPictureRecognition::digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

const SimulatedPictureRecognition::Answer* SimulatedPictureRecognition::answerFor(const QString& file,
                                                                                  QString* digest) const {
    const QString d = digestOf(file);
    if (digest) *digest = d;
    if (d.isEmpty()) return nullptr;
    auto it = m_answers.constFind(d);
    return it == m_answers.constEnd() ? nullptr : &*it;
}

void SimulatedPictureRecognition::beforeRead(const QString& file) {
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        hook = m_beforeRead;
    }
    if (hook) hook(file);
}

void SimulatedPictureRecognition::setBeforeRead(std::function<void(const QString&)> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeRead = std::move(hook);
}

std::vector<QSize> SimulatedPictureRecognition::renderedSizes() const {
    std::lock_guard lock(m_mutex);
    return m_rendered;
}

int SimulatedPictureRecognition::readCount() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

std::optional<QString> SimulatedPictureRecognition::readText(const QString& file, const RecognitionHandle& handle) {
    beforeRead(file);
    QImageReader reader(file);
    if (!reader.canRead()) return std::nullopt;
    if (handle.isCancelled()) return std::nullopt;
    const Answer* answer = answerFor(file);
    return answer ? answer->text : QString();
}

std::optional<PdfDocumentInfo> SimulatedPictureRecognition::openPdf(const QString& file) {
    beforeRead(file);
    const Answer* answer = answerFor(file);
    if (answer && answer->hasPdf) {
        PdfDocumentInfo info;
        info.isLocked = answer->locked;
        for (const auto& p : answer->pages) info.pages.push_back(p.info);
        return info;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-")) return std::nullopt;
    PdfDocumentInfo info;
    info.pages.push_back(PdfPage{{}, 612, 792});
    return info;
}

std::optional<PageImage> SimulatedPictureRecognition::renderPdfPage(const QString& file, int page, QSize size) {
    {
        std::lock_guard lock(m_mutex);
        m_rendered.push_back(size);
    }
    if (size.isEmpty()) return std::nullopt;
    return PageImage{file, page, size};
}

std::optional<QString> SimulatedPictureRecognition::recognizeText(const PageImage& image,
                                                                  const RecognitionHandle& handle) {
    if (handle.isCancelled()) return std::nullopt;
    const Answer* answer = answerFor(image.file);
    if (!answer || image.page < 0 || image.page >= int(answer->pages.size())) return QString();
    return answer->pages[std::size_t(image.page)].recognized;
}

std::optional<std::vector<ImageClassification>> SimulatedPictureRecognition::classify(const QString& file,
                                                                                       int maxPixelSize) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    if (!reader.canRead() || maxPixelSize < 1) return std::nullopt;
    const Answer* answer = answerFor(file);
    if (!answer) return std::vector<ImageClassification>{};
    return answer->labels;
}

} // namespace vantrel
