#include "library_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

#if __ELF_NATIVE_CLASS == 64
constexpr unsigned char NativeClass = ELFCLASS64;
inline unsigned RelocSymbol(std::uint64_t info) { return unsigned(ELF64_R_SYM(info)); }
inline unsigned RelocType(std::uint64_t info) { return unsigned(ELF64_R_TYPE(info)); }
#else
constexpr unsigned char NativeClass = ELFCLASS32;
inline unsigned RelocSymbol(std::uint32_t info) { return ELF32_R_SYM(info); }
inline unsigned RelocType(std::uint32_t info) { return ELF32_R_TYPE(info); }
#endif

// Relocations whose slot holds nothing but the address of the symbol they name, once bound.
#if defined(__x86_64__)
constexpr unsigned AddressSlots[] = {R_X86_64_GLOB_DAT, R_X86_64_JUMP_SLOT};
#elif defined(__aarch64__)
constexpr unsigned AddressSlots[] = {R_AARCH64_GLOB_DAT, R_AARCH64_JUMP_SLOT};
#elif defined(__i386__)
constexpr unsigned AddressSlots[] = {R_386_GLOB_DAT, R_386_JMP_SLOT};
#elif defined(__arm__)
constexpr unsigned AddressSlots[] = {R_ARM_GLOB_DAT, R_ARM_JUMP_SLOT};
#else
// Elsewhere an undefined symbol is looked up the way the loader would, through the library's handle.
constexpr unsigned AddressSlots[] = {0};
constexpr bool LookUpBySymbol = true;
#endif
#if defined(__x86_64__) || defined(__aarch64__) || defined(__i386__) || defined(__arm__)
constexpr bool LookUpBySymbol = false;
#endif

bool IsAddressSlot(unsigned type) {
  for (unsigned t : AddressSlots)
    if (t == type && t != 0) return true;
  return false;
}

// The running program's own ELF header: the machine, class and byte order every library must share.
const ElfW(Ehdr)& OwnHeader() {
  Dl_info info{};
  dladdr(reinterpret_cast<const void*>(&CheckLibraryFile), &info);
  return *static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
}

bool InFile(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// A library file opened for reading pieces of it, each checked against the file's size.
class ElfFile {
public:
  explicit ElfFile(const std::filesystem::path& file) : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st{};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = std::uint64_t(st.st_size);
  }
  ~ElfFile() {
    if (fd_ >= 0) close(fd_);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  bool Opened() const { return fd_ >= 0; }
  std::uint64_t Size() const { return size_; }

  bool Read(std::uint64_t offset, void* out, std::size_t length) const {
    if (!InFile(offset, length, size_)) return false;
    auto* to = static_cast<char*>(out);
    while (length > 0) {
      const ssize_t n = pread(fd_, to, length, off_t(offset));
      if (n <= 0) return false;
      to += n;
      offset += std::uint64_t(n);
      length -= std::size_t(n);
    }
    return true;
  }
  template <typename T>
  bool Read(std::uint64_t offset, T& out) const { return Read(offset, &out, sizeof out); }
  template <typename T>
  bool ReadArray(std::uint64_t offset, std::uint64_t count, std::vector<T>& out) const {
    if (count > size_ / sizeof(T)) return false;
    out.resize(std::size_t(count));
    return Read(offset, out.data(), out.size() * sizeof(T));
  }

private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The header and program headers of a library, checked as CheckLibraryFile describes.
struct Layout {
  ElfW(Ehdr) header{};
  std::vector<ElfW(Phdr)> segments;

  // File offset of a run of `length` bytes at virtual address `address`, inside one loaded segment.
  std::optional<std::uint64_t> Offset(std::uint64_t address, std::uint64_t length) const {
    for (const auto& s : segments) {
      if (s.p_type != PT_LOAD || address < s.p_vaddr) continue;
      const std::uint64_t into = address - s.p_vaddr;
      if (into <= s.p_filesz && length <= s.p_filesz - into) return s.p_offset + into;
    }
    return std::nullopt;
  }
};

bool ReadLayout(const ElfFile& file, Layout& layout, std::string& why) {
  ElfW(Ehdr)& h = layout.header;
  if (!file.Read(0, h) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) {
    why = "not an ELF file";
    return false;
  }
  const ElfW(Ehdr)& own = OwnHeader();
  if (h.e_ident[EI_CLASS] != NativeClass || h.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
      h.e_machine != own.e_machine || h.e_ident[EI_VERSION] != EV_CURRENT) {
    why = "an ELF file for another kind of machine";
    return false;
  }
  if (h.e_type != ET_DYN) {
    why = "not a shared library";
    return false;
  }
  if (h.e_phentsize != sizeof(ElfW(Phdr)) || h.e_phnum == 0 || h.e_phnum == PN_XNUM ||
      !file.ReadArray(h.e_phoff, h.e_phnum, layout.segments)) {
    why = "file too short or damaged: its program headers are missing";
    return false;
  }
  for (const auto& s : layout.segments) {
    if (s.p_filesz > 0 && !InFile(s.p_offset, s.p_filesz, file.Size())) {
      why = "file too short or damaged: a segment lies beyond its end";
      return false;
    }
  }
  return true;
}

// What a library's dynamic section says about the symbols its relocations bind.
struct SymbolTables {
  std::vector<ElfW(Dyn)> dynamic;
  std::string strings;
  std::uint64_t symbols = 0;  // file offset of the symbol table
  std::optional<std::uint64_t> versions;  // file offset of the version index of each symbol
  std::map<unsigned, std::string> needed;  // version index -> the file it is needed from
};

std::uint64_t DynamicValue(const std::vector<ElfW(Dyn)>& dynamic, std::int64_t tag, std::uint64_t otherwise = 0) {
  for (const auto& d : dynamic) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == tag) return d.d_un.d_val;
  }
  return otherwise;
}

bool HasTag(const std::vector<ElfW(Dyn)>& dynamic, std::int64_t tag) {
  for (const auto& d : dynamic) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == tag) return true;
  }
  return false;
}

bool ReadSymbolTables(const ElfFile& file, const Layout& layout, SymbolTables& t) {
  for (const auto& s : layout.segments)
    if (s.p_type == PT_DYNAMIC && !file.ReadArray(s.p_offset, s.p_filesz / sizeof(ElfW(Dyn)), t.dynamic))
      return false;
  const std::uint64_t stringSize = DynamicValue(t.dynamic, DT_STRSZ);
  const auto strings = layout.Offset(DynamicValue(t.dynamic, DT_STRTAB), stringSize);
  const auto symbols = layout.Offset(DynamicValue(t.dynamic, DT_SYMTAB), sizeof(ElfW(Sym)));
  if (t.dynamic.empty() || !strings || !symbols ||
      DynamicValue(t.dynamic, DT_SYMENT, sizeof(ElfW(Sym))) != sizeof(ElfW(Sym)))
    return false;
  t.strings.resize(std::size_t(stringSize));
  if (!file.Read(*strings, t.strings.data(), t.strings.size())) return false;
  t.symbols = *symbols;
  if (HasTag(t.dynamic, DT_VERSYM)) {
    t.versions = layout.Offset(DynamicValue(t.dynamic, DT_VERSYM), sizeof(ElfW(Half)));
    if (!t.versions) return false;
  }
  // The chain of version needs: each names a file and the version indexes it provides.
  if (HasTag(t.dynamic, DT_VERNEED)) {
    auto at = layout.Offset(DynamicValue(t.dynamic, DT_VERNEED), sizeof(ElfW(Verneed)));
    for (std::uint64_t n = DynamicValue(t.dynamic, DT_VERNEEDNUM); at && n > 0; --n) {
      ElfW(Verneed) need{};
      if (!file.Read(*at, need) || need.vn_file >= t.strings.size()) return false;
      const std::string from = t.strings.c_str() + need.vn_file;
      std::uint64_t aux = *at + need.vn_aux;
      for (unsigned i = 0; i < need.vn_cnt; ++i) {
        ElfW(Vernaux) entry{};
        if (!file.Read(aux, entry)) return false;
        t.needed[entry.vna_other & 0x7fff] = from;
        aux += entry.vna_next;
      }
      if (need.vn_next == 0) break;
      *at += need.vn_next;
    }
  }
  return true;
}

// The relocations of one table of the dynamic section, as (slot address, symbol index, type).
struct Binding {
  std::uint64_t slot;
  unsigned symbol;
  unsigned type;
};

bool ReadRelocations(const ElfFile& file, const Layout& layout, const SymbolTables& t,
                     std::int64_t tableTag, std::int64_t sizeTag, bool withAddend,
                     std::vector<Binding>& out) {
  if (!HasTag(t.dynamic, tableTag)) return true;
  const std::uint64_t size = DynamicValue(t.dynamic, sizeTag);
  const auto at = layout.Offset(DynamicValue(t.dynamic, tableTag), size);
  if (!at) return false;
  auto collect = [&](const auto& entries) {
    for (const auto& r : entries)
      if (RelocSymbol(r.r_info) != 0) out.push_back({r.r_offset, RelocSymbol(r.r_info), RelocType(r.r_info)});
  };
  if (withAddend) {
    std::vector<ElfW(Rela)> entries;
    if (!file.ReadArray(*at, size / sizeof(ElfW(Rela)), entries)) return false;
    collect(entries);
  } else {
    std::vector<ElfW(Rel)> entries;
    if (!file.ReadArray(*at, size / sizeof(ElfW(Rel)), entries)) return false;
    collect(entries);
  }
  return true;
}

const link_map* LinkMapOf(void* handle) {
  link_map* map = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// The loaded library an address lies in; null when it lies in none.
const link_map* LibraryAt(const void* address) {
#if defined(DLFO_STRUCT_HAS_EH_DBASE)
  // Much quicker than dladdr, which also looks for the nearest symbol.
  dl_find_object found{};
  if (_dl_find_object(const_cast<void*>(address), &found) == 0) return found.dlfo_link_map;
  return nullptr;
#else
  Dl_info info{};
  link_map* map = nullptr;
  return dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ? map : nullptr;
#endif
}

std::string FileOf(const link_map* map) {
  return map && map->l_name && *map->l_name ? map->l_name : "the program itself";
}

// The soname and the needed libraries a library file names; false when they cannot be read.
bool ReadNames(const std::filesystem::path& path, std::string& soname, std::vector<std::string>* needed) {
  ElfFile elf(path);
  Layout layout;
  SymbolTables tables;
  std::string why;
  if (!elf.Opened() || !ReadLayout(elf, layout, why) || !ReadSymbolTables(elf, layout, tables)) return false;
  soname.clear();
  for (const auto& d : tables.dynamic) {
    if (d.d_tag == DT_NULL) break;
    if ((d.d_tag != DT_SONAME && d.d_tag != DT_NEEDED) || d.d_un.d_val >= tables.strings.size()) continue;
    const std::string name = tables.strings.c_str() + d.d_un.d_val;
    if (d.d_tag == DT_SONAME) soname = name;
    else if (needed) needed->push_back(name);
  }
  return true;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// The sanitizers, by the runtime libraries GCC links into every shared library it instruments and
// by the prefix of the runtime's functions that instrumented code calls (clang leaves those
// undefined, for the program's own copy of the runtime).
struct Sanitizer {
  const char* whose;  // for the reason: "the address sanitizer's" run-time library
  const char* libraries[2];  // file name prefixes
  const char* symbols;
};
constexpr Sanitizer Sanitizers[] = {
    {"the address sanitizer's", {"libasan.so", "libclang_rt.asan"}, "__asan_"},
    {"the undefined-behaviour sanitizer's", {"libubsan.so", "libclang_rt.ubsan"}, "__ubsan_"},
    {"the thread sanitizer's", {"libtsan.so", "libclang_rt.tsan"}, "__tsan_"},
    {"the leak sanitizer's", {"liblsan.so", "libclang_rt.lsan"}, "__lsan_"},
    {"the hardware-assisted address sanitizer's", {"libhwasan.so", "libclang_rt.hwasan"}, "__hwasan_"},
    {"the memory sanitizer's", {"libclang_rt.msan", nullptr}, "__msan_"},
    {"a sanitizer's", {nullptr, nullptr}, "__sanitizer_"},
};

bool StartsWith(const char* text, const char* prefix) {
  return prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The sanitizer runtime the library needs and this process does not carry, described for the
// reason ("the address sanitizer's run-time library (libasan.so.8)"); nothing when it needs none
// or the process has it. The address sanitizer's runtime ends the process when it is loaded after the program has
// started, so this is found out before anything is mapped. A sanitizer build of the program has
// its runtime loaded from the start, and its own libraries pass.
std::optional<std::string> MissingSanitizer(const ElfFile& elf, const Layout& layout, const SymbolTables& t) {
  for (const auto& d : t.dynamic) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag != DT_NEEDED || d.d_un.d_val >= t.strings.size()) continue;
    const std::string needed = t.strings.c_str() + d.d_un.d_val;
    for (const Sanitizer& s : Sanitizers) {
      if (!StartsWith(needed.c_str(), s.libraries[0]) && !StartsWith(needed.c_str(), s.libraries[1])) continue;
      if (void* loaded = dlopen(needed.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {  // the program's own
        dlclose(loaded);
        continue;
      }
      return std::string(s.whose) + " run-time library (" + needed + ")";
    }
  }
  // The symbols the library does not define come first in its symbol table: before the first
  // one the GNU hash table holds, or among all that the old hash table counts.
  std::uint64_t count = 0;
  if (HasTag(t.dynamic, DT_GNU_HASH)) {
    const auto at = layout.Offset(DynamicValue(t.dynamic, DT_GNU_HASH), 8);
    std::uint32_t header[2] = {};  // buckets, first hashed symbol
    if (!at || !elf.Read(*at, header, sizeof header)) return std::nullopt;  // the loader will judge
    count = header[1];
  } else if (HasTag(t.dynamic, DT_HASH)) {
    const auto at = layout.Offset(DynamicValue(t.dynamic, DT_HASH), 8);
    std::uint32_t header[2] = {};  // buckets, symbols
    if (!at || !elf.Read(*at, header, sizeof header)) return std::nullopt;
    count = header[1];
  }
  ElfW(Sym) symbols[64];
  for (std::uint64_t first = 1; first < count; first += std::size(symbols)) {
    const std::uint64_t n = std::min<std::uint64_t>(std::size(symbols), count - first);
    if (!elf.Read(t.symbols + first * sizeof(ElfW(Sym)), symbols, std::size_t(n) * sizeof(ElfW(Sym)))) break;
    for (std::uint64_t k = 0; k < n; ++k) {
      const ElfW(Sym)& symbol = symbols[k];
      if (symbol.st_shndx != SHN_UNDEF || symbol.st_name >= t.strings.size() || (symbol.st_info >> 4) == STB_WEAK)
        continue;
      const char* name = t.strings.c_str() + symbol.st_name;
      for (const Sanitizer& s : Sanitizers)
        if (StartsWith(name, s.symbols) && !dlsym(RTLD_DEFAULT, name))
          return std::string(s.whose) + " run-time library (" + name + ")";
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> LoadedFiles() {
  std::vector<std::string> files;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &files);
  return files;
}

bool CheckNoNamesakeLoaded(const std::vector<std::filesystem::path>& files, std::string& error) {
  for (const std::string& loaded : LoadedFiles()) {
    std::string soname;
    if (!ReadNames(loaded, soname, nullptr)) continue;
    if (soname.empty()) soname = std::filesystem::path(loaded).filename().string();
    for (const auto& file : files) {
      if (file.filename() != soname || SameFile(file, loaded)) continue;
      error = file.string() + ": another " + soname + " is loaded already, from " + loaded;
      return false;
    }
  }
  return true;
}

void KeepLibrariesFromElsewhere(const std::vector<std::string>& before, const std::vector<LoadedLibrary>& libraries) {
  std::set<std::string> names;  // ours, which go
  for (const auto& library : libraries) names.insert(library.name);
  struct Library {
    std::string file;
    std::vector<std::string> needed;
    bool staysOut = false;
  };
  std::map<std::string, Library> brought;  // by soname
  const std::set<std::string> old(before.begin(), before.end());
  for (const std::string& file : LoadedFiles()) {
    if (old.count(file)) continue;
    std::string soname;
    Library library{file, {}};
    if (!ReadNames(file, soname, &library.needed)) continue;
    if (soname.empty()) soname = std::filesystem::path(file).filename().string();
    bool ours = names.count(soname) > 0;
    for (const auto& l : libraries) ours = ours || SameFile(l.file, file);
    library.staysOut = ours;
    brought.emplace(soname, std::move(library));
  }
  // One that needs a library that goes would hold it: it goes too.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& [soname, library] : brought) {
      if (library.staysOut) continue;
      for (const auto& need : library.needed) {
        const auto it = brought.find(need);
        if (names.count(need) || (it != brought.end() && it->second.staysOut)) {
          library.staysOut = changed = true;
          break;
        }
      }
    }
  }
  for (const auto& [soname, library] : brought) {
    if (library.staysOut) continue;
    if (void* handle = dlopen(library.file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

bool CheckLibraryFile(const std::filesystem::path& file, std::string& error) {
  ElfFile elf(file);
  if (!elf.Opened()) {
    error = file.string() + ": cannot open shared object file: " + std::strerror(errno);
    return false;
  }
  Layout layout;
  std::string why;
  if (!ReadLayout(elf, layout, why)) {
    error = file.string() + ": " + why;
    return false;
  }
  SymbolTables tables;
  if (!ReadSymbolTables(elf, layout, tables)) {
    error = file.string() + ": file damaged: its dynamic section cannot be read";
    return false;
  }
  const std::uint64_t soname = DynamicValue(tables.dynamic, DT_SONAME, tables.strings.size());
  const std::string name = file.filename().string();
  if (!HasTag(tables.dynamic, DT_SONAME) || soname >= tables.strings.size() ||
      tables.strings.c_str() + soname != name) {
    error = file.string() + ": not " + name + " but " +
            (HasTag(tables.dynamic, DT_SONAME) && soname < tables.strings.size()
                 ? std::string(tables.strings.c_str() + soname)
                 : std::string("a library without a soname"));
    return false;
  }
  if (const auto sanitizer = MissingSanitizer(elf, layout, tables)) {
    error = file.string() + ": built with a sanitizer: it needs " + *sanitizer + ", which this program does not carry";
    return false;
  }
  return true;
}

bool CheckSymbolBindings(const std::vector<LoadedLibrary>& libraries, std::string& error) {
  std::map<std::string, const link_map*> ours;
  for (const auto& library : libraries) ours[library.name] = LinkMapOf(library.handle);

  for (const auto& library : libraries) {
    const link_map* self = ours[library.name];
    ElfFile elf(library.file);
    Layout layout;
    SymbolTables tables;
    std::vector<Binding> bindings;
    std::string why;
    const bool readable =
        self && elf.Opened() && ReadLayout(elf, layout, why) && ReadSymbolTables(elf, layout, tables) &&
        ReadRelocations(elf, layout, tables, DT_RELA, DT_RELASZ, true, bindings) &&
        ReadRelocations(elf, layout, tables, DT_REL, DT_RELSZ, false, bindings) &&
        ReadRelocations(elf, layout, tables, DT_JMPREL, DT_PLTRELSZ,
                        DynamicValue(tables.dynamic, DT_PLTREL) == DT_RELA, bindings);
    if (!readable) {
      error = library.file.string() + ": its symbol tables cannot be read";
      return false;
    }
    for (const Binding& b : bindings) {
      if (!IsAddressSlot(b.type) && !LookUpBySymbol) continue;
      ElfW(Sym) symbol{};
      if (!elf.Read(tables.symbols + std::uint64_t(b.symbol) * sizeof symbol, symbol) ||
          symbol.st_name >= tables.strings.size()) {
        error = library.file.string() + ": its symbol tables cannot be read";
        return false;
      }
      const char* name = tables.strings.c_str() + symbol.st_name;
      std::string from;  // the library the symbol's version says it comes from
      ElfW(Half) version = 0;
      if (tables.versions && elf.Read(*tables.versions + std::uint64_t(b.symbol) * sizeof version, version)) {
        const auto it = tables.needed.find(version & 0x7fff);
        if (it != tables.needed.end()) from = it->second;
      }

      // A symbol whose version names a library from elsewhere (the C library, say) is not ours to judge.
      if (!from.empty() && ours.find(from) == ours.end()) continue;

      const void* address = nullptr;
      if (IsAddressSlot(b.type)) {
        std::memcpy(&address, reinterpret_cast<const void*>(self->l_addr + b.slot), sizeof address);
      } else {
        if (symbol.st_shndx != SHN_UNDEF) continue;
        dlerror();
        address = dlsym(library.handle, name);
      }
      const link_map* into = address ? LibraryAt(address) : nullptr;
      const bool located = into != nullptr;
      // Without a version, the file the symbol lies in says whose it is.
      if (from.empty() && located) from = std::filesystem::path(FileOf(into)).filename().string();
      const auto expected = ours.find(from);
      if (expected == ours.end()) continue;  // a system library's symbol, not ours to judge
      if (!address && (symbol.st_info >> 4) == STB_WEAK) continue;
      if (!located || into != expected->second) {
        error = library.file.string() + ": " + name + " is bound to " + (located ? FileOf(into) : "nothing") +
                " instead of " + FileOf(expected->second);
        return false;
      }
    }
  }
  return true;
}
