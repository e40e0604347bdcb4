/* The work a 1 KiB store into an archive cannot avoid, and nothing else: open the archive,
 * read its header and table, append the file's bytes and write one record and the entry
 * count. No journal, no sorting, no checks: a floor to measure the tool against, never a tool.
 *   small_store ARCHIVE FILE */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kHeaderSize = 92, kRecordSize = 32 };

static void put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int input = open(argv[2], O_RDONLY);
  struct stat inputStat;
  if (input < 0 || fstat(input, &inputStat) != 0) return 1;
  unsigned char* data = malloc((size_t)inputStat.st_size);
  if (data == NULL || read(input, data, (size_t)inputStat.st_size) != inputStat.st_size) return 1;
  close(input);

  const int archive = open(argv[1], O_RDWR);
  struct stat archiveStat;
  unsigned char header[kHeaderSize];
  if (archive < 0 || fstat(archive, &archiveStat) != 0 || read(archive, header, kHeaderSize) != kHeaderSize) return 1;
  const uint32_t count = header[8] | header[9] << 8 | header[10] << 16 | (uint32_t)header[11] << 24;
  const size_t tableBytes = (size_t)count * kRecordSize;
  unsigned char* table = malloc(tableBytes);
  if (table == NULL || read(archive, table, tableBytes) != (ssize_t)tableBytes) return 1;

  const off_t end = archiveStat.st_size;
  if (pwrite(archive, data, (size_t)inputStat.st_size, end) != inputStat.st_size) return 1;
  unsigned char record[kRecordSize] = {0};
  memcpy(record, "floor.txt", 9);
  put32(record + 16, (uint32_t)end);
  put32(record + 20, (uint32_t)inputStat.st_size);
  put32(record + 24, 2);
  if (pwrite(archive, record, kRecordSize, kHeaderSize + (off_t)tableBytes) != kRecordSize) return 1;
  put32(header + 8, count + 1);
  if (pwrite(archive, header + 8, 4, 8) != 4) return 1;
  return close(archive) == 0 ? 0 : 1;
}
