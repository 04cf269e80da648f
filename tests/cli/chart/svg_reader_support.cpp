/*
 * Walks the document once with QXmlStreamReader and adds what start tags and text nodes hold to
 * the caller's SvgContent. Nothing is cleared first, so a reused struct keeps its earlier entries,
 * and malformed input leaves whatever was read before the error.
 */
#include "tests/cli/chart/svg_reader.h"

#include <QString>
#include <QXmlStreamReader>

bool ReadSvg(const std::string& document, SvgContent* svg) {
  QXmlStreamReader reader(QByteArray::fromStdString(document));
  bool inTick = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        if (svg->root.empty()) svg->root = reader.name().toString().toStdString();
        const auto attributes = reader.attributes();
        const QString kind = attributes.value(QStringLiteral("class")).toString();
        const std::string threads =
            attributes.value(QStringLiteral("data-threads")).toString().toStdString();
        // Joins the attributes as written, without parsing numbers: cx="10" and cy="20" give
        // "10,20". Points therefore compare equal only when their text is the same.
        auto pair = [&attributes](const char* first, const char* second) {
          return attributes.value(QString::fromLatin1(first)).toString().toStdString() + "," +
                 attributes.value(QString::fromLatin1(second)).toString().toStdString();
        };
        if (kind == QStringLiteral("rate")) {
          svg->rateThreads.push_back(threads);
          svg->rateCentres.push_back(pair("cx", "cy"));
        }
        if (kind == QStringLiteral("efficiency")) svg->efficiencyThreads.push_back(threads);
        if (kind == QStringLiteral("ideal-line")) svg->idealStarts.push_back(pair("x1", "y1"));
        inTick = kind == QStringLiteral("thread-tick");
        if (inTick) svg->threadTicks.emplace_back();
        break;
      }
      case QXmlStreamReader::EndElement:
        inTick = false;
        break;
      case QXmlStreamReader::Characters:
        svg->text += reader.text().toString().toStdString();
        // Appends, because one element's text may arrive as several Characters tokens.
        if (inTick) svg->threadTicks.back() += reader.text().toString().toStdString();
        break;
      default:
        break;
    }
  }
  // atEnd() is also true after a parse error, so only hasError() tells the two ends apart.
  return !reader.hasError();
}
