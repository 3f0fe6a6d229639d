#!/usr/bin/env bash
# A stand-in for objdump: what GNU objdump 2.40 for mipsel prints with
# -f -p -h for a static PIE linked with -z now -z relro, captured.  Its
# dynamic section has FLAGS, and its MIPS ABI flags, below, have lines
# that begin with FLAGS too.  The linkage:mips-objdump test gives it to
# check-linkage.sh as its objdump; whatever it is asked, it prints this.
cat <<'END'

class-banner:     file format elf32-tradlittlemips
architecture: mips:isa32r2, flags 0x00000150:
HAS_SYMS, DYNAMIC, D_PAGED
start address 0x000002f8

Program Header:
0x70000003 off    0x00000138 vaddr 0x00000138 paddr 0x00000138 align 2**3
         filesz 0x00000018 memsz 0x00000018 flags r--
0x70000000 off    0x00000150 vaddr 0x00000150 paddr 0x00000150 align 2**2
         filesz 0x00000018 memsz 0x00000018 flags r--
    LOAD off    0x00000000 vaddr 0x00000000 paddr 0x00000000 align 2**16
         filesz 0x00000300 memsz 0x00000300 flags r-x
    LOAD off    0x0000fffc vaddr 0x0001fffc paddr 0x0001fffc align 2**16
         filesz 0x00000020 memsz 0x00000020 flags rw-
 DYNAMIC off    0x00000168 vaddr 0x00000168 paddr 0x00000168 align 2**2
         filesz 0x000000d0 memsz 0x000000d0 flags r--
   STACK off    0x00000000 vaddr 0x00000000 paddr 0x00000000 align 2**4
         filesz 0x00000000 memsz 0x00000000 flags rw-
   RELRO off    0x0000fffc vaddr 0x0001fffc paddr 0x0001fffc align 2**0
         filesz 0x00000004 memsz 0x00000004 flags r--
    NULL off    0x00000000 vaddr 0x00000000 paddr 0x00000000 align 2**2
         filesz 0x00000000 memsz 0x00000000 flags ---

Dynamic Section:
  HASH                 0x00000238
  STRTAB               0x000002b0
  SYMTAB               0x00000260
  STRSZ                0x0000001e
  SYMENT               0x00000010
  MIPS_RLD_MAP_REL     0x0001fe74
  DEBUG                0x00000000
  PLTGOT               0x00020010
  REL                  0x000002d0
  RELSZ                0x00000010
  RELENT               0x00000008
  MIPS_RLD_VERSION     0x00000001
  MIPS_FLAGS           0x00000002
  MIPS_BASE_ADDRESS    0x00000000
  MIPS_LOCAL_GOTNO     0x00000003
  MIPS_SYMTABNO        0x00000005
  MIPS_UNREFEXTNO      0x00000010
  MIPS_GOTSYM          0x00000005
  FLAGS                0x00000008
  FLAGS_1              0x08000001
private flags = 70001007: [abi=O32] [mips32r2] [not 32bitmode] [noreorder] [PIC] [CPIC]

MIPS ABI Flags Version: 0

ISA: MIPS32r2
GPR size: 32
CPR1 size: 32
CPR2 size: 0
FP ABI: Hard float (32-bit CPU, Any FPU)
ISA Extension: None
ASEs:
	None
FLAGS 1: 00000000
FLAGS 2: 00000000

Sections:
Idx Name          Size      VMA       LMA       File off  Algn
  0 .MIPS.abiflags 00000018  00000138  00000138  00000138  2**3
                  CONTENTS, ALLOC, LOAD, READONLY, DATA, LINK_ONCE_SAME_SIZE
  1 .reginfo      00000018  00000150  00000150  00000150  2**2
                  CONTENTS, ALLOC, LOAD, READONLY, DATA, LINK_ONCE_SAME_SIZE
  2 .dynamic      000000d0  00000168  00000168  00000168  2**2
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
  3 .hash         00000028  00000238  00000238  00000238  2**2
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
  4 .dynsym       00000050  00000260  00000260  00000260  2**2
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
  5 .dynstr       0000001e  000002b0  000002b0  000002b0  2**0
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
  6 .rel.dyn      00000010  000002d0  000002d0  000002d0  2**2
                  CONTENTS, ALLOC, LOAD, READONLY, DATA
  7 .text         00000020  000002e0  000002e0  000002e0  2**4
                  CONTENTS, ALLOC, LOAD, READONLY, CODE
  8 .data.rel.ro  00000004  0001fffc  0001fffc  0000fffc  2**2
                  CONTENTS, ALLOC, LOAD, DATA
  9 .data         00000004  00020000  00020000  00010000  2**4
                  CONTENTS, ALLOC, LOAD, DATA
 10 .rld_map      00000004  00020004  00020004  00010004  2**2
                  CONTENTS, ALLOC, LOAD, DATA
 11 .got          0000000c  00020010  00020010  00010010  2**4
                  CONTENTS, ALLOC, LOAD, DATA
 12 .comment      0000001c  00000000  00000000  0001001c  2**0
                  CONTENTS, READONLY
 13 .pdr          00000040  00000000  00000000  00010038  2**2
                  CONTENTS, READONLY
 14 .mdebug.abi32 00000000  00000000  00000000  00010078  2**0
                  CONTENTS, READONLY
END
