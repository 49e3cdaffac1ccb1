# LLVM's linker, where it is installed: every test program carries the debug
# information of the whole application, which it links in a third of the
# time the GNU linker takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VIVIDODI_LINKER_LLD)
if(VIVIDODI_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()
