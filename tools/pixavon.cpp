// pixavon: runs scripts of member calls. (The script runner comes with the
// hosts work; for now it lists the members.)
#include <cstdio>
#include <cstring>

#include "pixavon/pixavon.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--members") == 0) {
    static const char* kinds[] = {"method", "get", "get/put"};
    for (uint32_t i = 0; i < pxMemberCount(); ++i) {
      int32_t id, kind, result;
      const char *name, *help;
      uint32_t n;
      pxMemberInfo(i, &id, &name, &kind, &result, &help, &n);
      std::printf("%d\t%s\t%s\t", id, name, kinds[kind]);
      for (uint32_t p = 0; p < n; ++p) {
        const char* pname;
        int32_t type;
        pxMemberParam(i, p, &pname, &type);
        std::printf("%s%s", p ? ", " : "", pname);
      }
      std::printf("\n");
    }
    return 0;
  }
  std::fprintf(stderr, "usage: pixavon --members\n");
  return 2;
}
