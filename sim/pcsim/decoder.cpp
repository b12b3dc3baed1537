// Capstone decoding and the table of what a 386 (with its 387) executes.
#include "sim/pcsim/decoder.h"

#include <algorithm>
#include <cstring>

namespace pcsim {

namespace {

// Every instruction of the 8086, 186, 286 and 386 and of the 387, by
// Capstone's identifiers. CPUID, RDMSR and WRMSR are added: the program
// executes them deliberately, after checking that the board has them.
const x86_insn Instructions386[] = {
    X86_INS_AAA, X86_INS_AAD, X86_INS_AAM, X86_INS_AAS, X86_INS_ADC, X86_INS_ADD, X86_INS_AND, X86_INS_ARPL,
    X86_INS_BOUND, X86_INS_BSF, X86_INS_BSR, X86_INS_BT, X86_INS_BTC, X86_INS_BTR, X86_INS_BTS, X86_INS_CALL,
    X86_INS_LCALL, X86_INS_CBW, X86_INS_CDQ, X86_INS_CLC, X86_INS_CLD, X86_INS_CLI, X86_INS_CLTS, X86_INS_CMC,
    X86_INS_CMP, X86_INS_CMPSB, X86_INS_CMPSW, X86_INS_CMPSD, X86_INS_CWD, X86_INS_CWDE, X86_INS_DAA, X86_INS_DAS,
    X86_INS_DEC, X86_INS_DIV, X86_INS_ENTER, X86_INS_HLT, X86_INS_IDIV, X86_INS_IMUL, X86_INS_IN, X86_INS_INC,
    X86_INS_INSB, X86_INS_INSW, X86_INS_INSD, X86_INS_INT, X86_INS_INT1, X86_INS_INT3, X86_INS_INTO, X86_INS_IRET,
    X86_INS_IRETD, X86_INS_JAE, X86_INS_JA, X86_INS_JBE, X86_INS_JB, X86_INS_JCXZ, X86_INS_JECXZ, X86_INS_JE,
    X86_INS_JGE, X86_INS_JG, X86_INS_JLE, X86_INS_JL, X86_INS_JMP, X86_INS_LJMP, X86_INS_JNE, X86_INS_JNO,
    X86_INS_JNP, X86_INS_JNS, X86_INS_JO, X86_INS_JP, X86_INS_JS, X86_INS_LAHF, X86_INS_LAR, X86_INS_LDS,
    X86_INS_LEA, X86_INS_LEAVE, X86_INS_LES, X86_INS_LFS, X86_INS_LGDT, X86_INS_LGS, X86_INS_LIDT, X86_INS_LLDT,
    X86_INS_LMSW, X86_INS_LODSB, X86_INS_LODSW, X86_INS_LODSD, X86_INS_LOOP, X86_INS_LOOPE, X86_INS_LOOPNE,
    X86_INS_LSL, X86_INS_LSS, X86_INS_LTR, X86_INS_MOV, X86_INS_MOVSB, X86_INS_MOVSW, X86_INS_MOVSD,
    X86_INS_MOVSX, X86_INS_MOVZX, X86_INS_MUL, X86_INS_NEG, X86_INS_NOP, X86_INS_NOT, X86_INS_OR, X86_INS_OUT,
    X86_INS_OUTSB, X86_INS_OUTSW, X86_INS_OUTSD, X86_INS_POP, X86_INS_POPAW, X86_INS_POPAL, X86_INS_POPF,
    X86_INS_POPFD, X86_INS_PUSH, X86_INS_PUSHAW, X86_INS_PUSHAL, X86_INS_PUSHF, X86_INS_PUSHFD, X86_INS_RCL,
    X86_INS_RCR, X86_INS_RET, X86_INS_RETF, X86_INS_ROL, X86_INS_ROR, X86_INS_SAHF, X86_INS_SAL, X86_INS_SAR,
    X86_INS_SBB, X86_INS_SCASB, X86_INS_SCASW, X86_INS_SCASD, X86_INS_SETAE, X86_INS_SETA, X86_INS_SETBE,
    X86_INS_SETB, X86_INS_SETE, X86_INS_SETGE, X86_INS_SETG, X86_INS_SETLE, X86_INS_SETL, X86_INS_SETNE,
    X86_INS_SETNO, X86_INS_SETNP, X86_INS_SETNS, X86_INS_SETO, X86_INS_SETP, X86_INS_SETS, X86_INS_SGDT,
    X86_INS_SHL, X86_INS_SHLD, X86_INS_SHR, X86_INS_SHRD, X86_INS_SIDT, X86_INS_SLDT, X86_INS_SMSW, X86_INS_STC,
    X86_INS_STD, X86_INS_STI, X86_INS_STOSB, X86_INS_STOSW, X86_INS_STOSD, X86_INS_STR, X86_INS_SUB, X86_INS_TEST,
    X86_INS_VERR, X86_INS_VERW, X86_INS_WAIT, X86_INS_XCHG, X86_INS_XLATB, X86_INS_XOR, X86_INS_SALC,
    // 387
    X86_INS_F2XM1, X86_INS_FABS, X86_INS_FADD, X86_INS_FADDP, X86_INS_FIADD, X86_INS_FBLD, X86_INS_FBSTP,
    X86_INS_FCHS, X86_INS_FNCLEX, X86_INS_FCOM, X86_INS_FCOMP, X86_INS_FCOMPP, X86_INS_FCOS, X86_INS_FDECSTP,
    X86_INS_FDIV, X86_INS_FDIVP, X86_INS_FIDIV, X86_INS_FDIVR, X86_INS_FDIVRP, X86_INS_FIDIVR, X86_INS_FFREE,
    X86_INS_FICOM, X86_INS_FICOMP, X86_INS_FILD, X86_INS_FINCSTP, X86_INS_FNINIT, X86_INS_FIST, X86_INS_FISTP,
    X86_INS_FLD, X86_INS_FLD1, X86_INS_FLDCW, X86_INS_FLDENV, X86_INS_FLDL2E, X86_INS_FLDL2T, X86_INS_FLDLG2,
    X86_INS_FLDLN2, X86_INS_FLDPI, X86_INS_FLDZ, X86_INS_FMUL, X86_INS_FMULP, X86_INS_FIMUL, X86_INS_FNOP,
    X86_INS_FPATAN, X86_INS_FPREM, X86_INS_FPREM1, X86_INS_FPTAN, X86_INS_FRNDINT, X86_INS_FRSTOR, X86_INS_FNSAVE,
    X86_INS_FSCALE, X86_INS_FSETPM, X86_INS_FSIN, X86_INS_FSINCOS, X86_INS_FSQRT, X86_INS_FST, X86_INS_FNSTCW,
    X86_INS_FNSTENV, X86_INS_FSTP, X86_INS_FNSTSW, X86_INS_FSUB, X86_INS_FSUBP, X86_INS_FISUB, X86_INS_FSUBR,
    X86_INS_FSUBRP, X86_INS_FISUBR, X86_INS_FTST, X86_INS_FUCOM, X86_INS_FUCOMP, X86_INS_FUCOMPP, X86_INS_FXAM,
    X86_INS_FXCH, X86_INS_FXTRACT, X86_INS_FYL2X, X86_INS_FYL2XP1,
    // used deliberately, on boards that have them
    X86_INS_CPUID, X86_INS_RDMSR, X86_INS_WRMSR,
};

bool on386(const cs_insn& in) {
  if (!std::count(std::begin(Instructions386), std::end(Instructions386), static_cast<x86_insn>(in.id))) return false;
  const cs_x86& x = in.detail->x86;
  // Capstone names the P6 multi-byte NOP (0F 1F /0) NOP as well.
  if (in.id == X86_INS_NOP && x.opcode[0] == 0x0F) return false;
  // MOV to or from a register a 386 lacks (CR4, CR8 and the like).
  for (int i = 0; i < x.op_count; ++i) {
    if (x.operands[i].type != X86_OP_REG) continue;
    x86_reg r = x.operands[i].reg;
    if (r == X86_REG_CR4 || (r >= X86_REG_CR5 && r <= X86_REG_CR15)) return false;
  }
  return true;
}

}  // namespace

Decoder::Decoder() {
  cs_open(CS_ARCH_X86, CS_MODE_16, &handle_);
  cs_option(handle_, CS_OPT_DETAIL, CS_OPT_ON);
}

Decoder::~Decoder() { cs_close(&handle_); }

Insn Decoder::decode(const uint8_t* bytes, uint32_t linear) const {
  Insn r;
  cs_insn* in = nullptr;
  if (cs_disasm(handle_, bytes, 16, linear, 1, &in) != 1) {
    r.text = "(undecodable)";
    return r;
  }
  r.valid = true;
  r.size = uint8_t(in->size);
  r.text = std::string(in->mnemonic) + (in->op_str[0] ? " " : "") + in->op_str;
  r.on386 = on386(*in);
  r.rdmsr = in->id == X86_INS_RDMSR;
  r.wrmsr = in->id == X86_INS_WRMSR;
  const cs_x86& x = in->detail->x86;
  if (in->id == X86_INS_LFS) r.loadsFs = true;
  for (int i = 0; i < x.op_count && r.memCount < 2; ++i) {
    const cs_x86_op& op = x.operands[i];
    if (op.type != X86_OP_MEM || in->id == X86_INS_LEA) continue;
    bool addr32 = x.addr_size == 4;
    if (!addr32 && op.mem.segment != X86_REG_FS) continue;  // 16-bit offsets stay within 64 KB
    r.mem[r.memCount++] = MemOperand{static_cast<x86_reg>(op.mem.segment), static_cast<x86_reg>(op.mem.base),
                                     static_cast<x86_reg>(op.mem.index), op.mem.scale, op.mem.disp, op.size, addr32};
  }
  if ((in->id == X86_INS_MOV || in->id == X86_INS_POP) && x.op_count >= 1 && x.operands[0].type == X86_OP_REG &&
      x.operands[0].reg == X86_REG_FS)
    r.loadsFs = true;
  r.holdsInterrupts = in->id == X86_INS_STI || ((in->id == X86_INS_MOV || in->id == X86_INS_POP) && x.op_count >= 1 &&
                                                x.operands[0].type == X86_OP_REG && x.operands[0].reg == X86_REG_SS);
  cs_free(in, 1);
  return r;
}

const Insn* Decoder::cached(uint32_t linear) const {
  if (linear < Indexed) return index_[linear] < 0 ? nullptr : &insns_[size_t(index_[linear])];
  auto it = far_.find(linear);
  return it == far_.end() ? nullptr : &it->second;
}

const Insn& Decoder::at(uint32_t linear, const uint8_t* bytes) {
  if (const Insn* known = cached(linear)) return *known;
  if (linear >= Indexed) return far_.emplace(linear, decode(bytes, linear)).first->second;
  index_[linear] = int32_t(insns_.size());
  insns_.push_back(decode(bytes, linear));
  return insns_.back();
}

}  // namespace pcsim
