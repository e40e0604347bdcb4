/*
 * Kinds of fault only; the wording and the entry concerned travel beside them in other types.
 */
#pragma once

namespace lod {

enum class ArchiveProblem {
  NotLodSignature,
  HeaderDoesNotFit,
  TableOutOfOrder,
  NameTwice,
  UnterminatedName,
  NotPlainFileName,
  BytesOutsideFile,
  BytesInTableArea,
  BytesOverlap,
  WrongInflatedSize,
  BytesAfterStream,
  NotPictureRecord,
  JournalLeft,
};

}  // namespace lod
