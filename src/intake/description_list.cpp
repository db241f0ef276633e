#include "intake/description_list.h"

#include <limits>
#include <utility>

#include "base/failure.h"

namespace kavren {

DescriptionRecord makeDescriptionRecord(std::string_view sourceName, std::string_view fileName,
                                        std::string_view description) {
  DescriptionRecord record;
  record.sourceName = cut(sourceName, 12);
  record.fileName = cut(fileName, 12);
  record.description = cut(description, Text::limit);
  record.sourceNameCut = sourceName.size() > 12;
  return record;
}

bool DescriptionList::insert(DescriptionRecord record) {
  Text key = record.fileName;
  return records_.insert(key, std::move(record));
}

DescriptionRecord* DescriptionList::find(const Text& fileName) {
  return records_.find(fileName);
}

const DescriptionRecord* DescriptionList::find(const Text& fileName) const {
  return records_.find(fileName);
}

// Called for every file of every area: most runs have no records to look in.
void DescriptionList::markUsed(std::string_view fileName) {
  if (count() == 0) return;
  if (DescriptionRecord* record = find(Text(fileName))) record->used = true;
}

bool DescriptionList::full() const {
  return count() >= collectionLimit();
}

void DescriptionList::noteRead(const Text& path) {
  if (collectionLimit() != std::numeric_limits<std::size_t>::max()) read_.insert(path);
}

bool DescriptionList::deletableByYes(const Text& path) const {
  return unread_ == 0 || read_.contains(path);
}

}  // namespace kavren
