#include "tests/cli/chart/svg_reader.h"

#include <QString>
#include <QXmlStreamReader>

bool ReadSvg(const std::string& document, SvgContent* svg) {
  QXmlStreamReader reader(QByteArray::fromStdString(document));
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        if (svg->root.empty()) svg->root = reader.name().toString().toStdString();
        const auto attributes = reader.attributes();
        const QString kind = attributes.value(QStringLiteral("class")).toString();
        const std::string threads =
            attributes.value(QStringLiteral("data-threads")).toString().toStdString();
        if (kind == QStringLiteral("rate")) svg->rateThreads.push_back(threads);
        if (kind == QStringLiteral("efficiency")) svg->efficiencyThreads.push_back(threads);
        break;
      }
      case QXmlStreamReader::Characters:
        svg->text += reader.text().toString().toStdString();
        break;
      default:
        break;
    }
  }
  return !reader.hasError();
}
