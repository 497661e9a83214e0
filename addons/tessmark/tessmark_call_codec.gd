class_name TessmarkCallCodec
extends RefCounted
## Packs the world-changing calls of a [TessmarkWorld] into bytes and back.
##
## [TessmarkMatch] sends these bytes: a client's request is one call, a tick
## is a header followed by the tick's calls. Every call is a method byte, the
## peer id that asked for it when one did, and the method's arguments in a
## fixed little-endian layout. Vectors travel as the 32-bit floats they are
## made of and ints as the 32-bit values the world takes, so a decoded call
## gives the world exactly the arguments of the encoded one.
##
## Decoding reads nothing it has not first checked: any byte string gives
## either calls whose arguments have the types the world's methods take, or
## an error message and no call.

## The world-changing methods, in the order of their method bytes.
enum Method {
	GENERATE_CAVE_MAP,
	LOAD_BLOCKS,
	RESET_EMPTY,
	SET_BLOCK,
	SET_TESSMARK_VIRUS,
	DO_LAVA_STUFF,
	USE_PICKAXE,
	USE_CONSTRUCTION_GUN,
	DETONATE_AT,
}

## The [TessmarkWorld] method of each [enum Method].
const METHOD_NAMES: Array[StringName] = [
	&"generate_cave_map",
	&"load_blocks",
	&"reset_empty",
	&"set_block",
	&"set_tessmark_virus",
	&"do_lava_stuff",
	&"use_pickaxe",
	&"use_construction_gun",
	&"detonate_at",
]
## The methods a client may ask the server for.
const CLIENT_METHODS: Array[Method] = [
	Method.USE_PICKAXE,
	Method.USE_CONSTRUCTION_GUN,
	Method.DETONATE_AT,
]

## Set in a method byte when a peer id follows it.
const SOURCE_FLAG := 0x80
const METHOD_MASK := 0x7f
## Cells of a world, the length of a block array.
const BLOCK_COUNT := TessmarkBlocks.SIZE * TessmarkBlocks.SIZE * TessmarkBlocks.SIZE
## How block arrays are compressed, in calls and in snapshots: deflate makes a
## generated world a fifth smaller than zstd, for about 10 ms once per snapshot.
const BLOCK_COMPRESSION := FileAccess.COMPRESSION_DEFLATE
const INT32_MIN := -0x80000000
const INT32_MAX := 0x7fffffff
const UINT32_MAX := 0xffffffff

const _VECTOR3_SIZE := 12
const _INT32_SIZE := 4
# Bytes of each method's arguments; load_blocks has a length and data of its own.
const _ARGUMENT_SIZES: Array[int] = [
	1 + 2 * _INT32_SIZE,
	-1,
	1,
	3 * _INT32_SIZE + 1,
	1,
	0,
	2 * _VECTOR3_SIZE + 1 + 4 * _INT32_SIZE,
	2 * _VECTOR3_SIZE + 1 + 3 * _INT32_SIZE + 1,
	4 * _INT32_SIZE,
]


## One decoded call: which method, who asked for it (0: the server itself)
## and its arguments, typed as the world's method takes them.
class Call:
	extends RefCounted
	var method: Method
	var source: int = 0
	var args: Array = []

	func method_name() -> StringName:
		return METHOD_NAMES[method]


## The outcome of decoding: the calls, or the first error met (and no calls).
class Decoded:
	extends RefCounted
	var calls: Array[Call] = []
	var error: String = ""

	func ok() -> bool:
		return error.is_empty()


## Whether every int in [param values] fits the 32-bit range the world takes.
static func fits_int32(values: Array) -> bool:
	for value: int in values:
		if value < INT32_MIN or value > INT32_MAX:
			return false
	return true


## The bytes of one call of [param method] with [param args] (typed as the
## world's method takes them), asked for by the peer [param source] (0: none).
## Ints must fit 32 bits (see [method fits_int32]); block ids keep their low
## 8 bits, as the world does.
static func encode_call(method: Method, args: Array, source: int = 0) -> PackedByteArray:
	var out := StreamPeerBuffer.new()
	out.put_u8(method | (SOURCE_FLAG if source != 0 else 0))
	if source != 0:
		out.put_u32(source)
	match method:
		Method.GENERATE_CAVE_MAP:
			out.put_u8(int(args[0] as bool))
			out.put_32(args[1])
			out.put_32(args[2])
		Method.LOAD_BLOCKS:
			var packed: PackedByteArray = (args[0] as PackedByteArray).compress(BLOCK_COMPRESSION)
			out.put_u32(packed.size())
			out.put_data(packed)
		Method.RESET_EMPTY:
			out.put_u8(args[0] & 0xff)
		Method.SET_BLOCK:
			out.put_32(args[0])
			out.put_32(args[1])
			out.put_32(args[2])
			out.put_u8(args[3] & 0xff)
		Method.SET_TESSMARK_VIRUS:
			out.put_u8(int(args[0] as bool))
		Method.DO_LAVA_STUFF:
			pass
		Method.USE_PICKAXE:
			_put_vector3(out, args[0])
			_put_vector3(out, args[1])
			out.put_u8(int(args[2] as bool))
			for i in range(3, 7):
				out.put_32(args[i])
		Method.USE_CONSTRUCTION_GUN:
			_put_vector3(out, args[0])
			_put_vector3(out, args[1])
			out.put_u8(args[2] & 0xff)
			out.put_32(args[3])
			out.put_32(args[4])
			out.put_32(args[5])
			out.put_u8(int(args[6] as bool))
		Method.DETONATE_AT:
			for i in 4:
				out.put_32(args[i])
	return out.data_array


## Decodes the calls in [param bytes] from [param offset] to the end. With
## [param from_client], only [constant CLIENT_METHODS] are accepted and no
## call may carry a peer id (the server adds the sender's).
static func decode_calls(bytes: PackedByteArray, offset: int = 0,
		from_client: bool = false) -> Decoded:
	var decoded := Decoded.new()
	var at := offset
	while at < bytes.size():
		var call := Call.new()
		var head: int = bytes[at]
		at += 1
		var code := head & METHOD_MASK
		if code >= METHOD_NAMES.size():
			return _failed(decoded, "unknown method %d" % code)
		call.method = code as Method
		if from_client and call.method not in CLIENT_METHODS:
			return _failed(decoded, "%s is the server's alone" % call.method_name())
		if head & SOURCE_FLAG:
			if from_client:
				return _failed(decoded, "a request names no peer")
			if at + _INT32_SIZE > bytes.size():
				return _failed(decoded, "%s: truncated" % call.method_name())
			call.source = bytes.decode_u32(at)
			at += _INT32_SIZE
		var size: int = _ARGUMENT_SIZES[code]
		if call.method == Method.LOAD_BLOCKS:
			if at + _INT32_SIZE > bytes.size():
				return _failed(decoded, "load_blocks: truncated")
			size = _INT32_SIZE + bytes.decode_u32(at)
		if at + size > bytes.size():
			return _failed(decoded, "%s: truncated (%d argument bytes, %d left)"
					% [call.method_name(), size, bytes.size() - at])
		var problem := _read_args(call, bytes, at, size)
		if not problem.is_empty():
			return _failed(decoded, "%s: %s" % [call.method_name(), problem])
		at += size
		decoded.calls.append(call)
	return decoded


## The snapshot of [param world]: its block ids compressed.
static func compress_blocks(blocks: PackedByteArray) -> PackedByteArray:
	return blocks.compress(BLOCK_COMPRESSION)


## The block ids of a compressed snapshot, or an empty array when
## [param packed] is not one.
static func decompress_blocks(packed: PackedByteArray) -> PackedByteArray:
	if packed.is_empty():
		return PackedByteArray()
	var blocks := packed.decompress(BLOCK_COUNT, BLOCK_COMPRESSION)
	return blocks if blocks.size() == BLOCK_COUNT else PackedByteArray()


static func _read_args(call: Call, bytes: PackedByteArray, at: int, size: int) -> String:
	match call.method:
		Method.GENERATE_CAVE_MAP:
			if bytes[at] > 1:
				return "include_lava is not a bool"
			call.args = [bytes[at] == 1, bytes.decode_s32(at + 1), bytes.decode_s32(at + 5)]
		Method.LOAD_BLOCKS:
			var blocks := decompress_blocks(bytes.slice(at + _INT32_SIZE, at + size))
			if blocks.is_empty():
				return "the block array does not decompress to %d bytes" % BLOCK_COUNT
			call.args = [blocks]
		Method.RESET_EMPTY:
			call.args = [int(bytes[at])]
		Method.SET_BLOCK:
			call.args = [bytes.decode_s32(at), bytes.decode_s32(at + 4), bytes.decode_s32(at + 8),
					int(bytes[at + 12])]
		Method.SET_TESSMARK_VIRUS:
			if bytes[at] > 1:
				return "enabled is not a bool"
			call.args = [bytes[at] == 1]
		Method.DO_LAVA_STUFF:
			call.args = []
		Method.USE_PICKAXE:
			if bytes[at + 24] > 1:
				return "mine_lava is not a bool"
			call.args = [_vector3_at(bytes, at), _vector3_at(bytes, at + 12), bytes[at + 24] == 1,
					bytes.decode_s32(at + 25), bytes.decode_s32(at + 29),
					bytes.decode_s32(at + 33), bytes.decode_s32(at + 37)]
		Method.USE_CONSTRUCTION_GUN:
			if bytes[at + 37] > 1:
				return "sandbox is not a bool"
			call.args = [_vector3_at(bytes, at), _vector3_at(bytes, at + 12), int(bytes[at + 24]),
					bytes.decode_s32(at + 25), bytes.decode_s32(at + 29),
					bytes.decode_s32(at + 33), bytes[at + 37] == 1]
		Method.DETONATE_AT:
			call.args = [bytes.decode_s32(at), bytes.decode_s32(at + 4), bytes.decode_s32(at + 8),
					bytes.decode_s32(at + 12)]
	return ""


static func _failed(decoded: Decoded, error: String) -> Decoded:
	decoded.calls.clear()
	decoded.error = error
	return decoded


static func _put_vector3(out: StreamPeerBuffer, vector: Vector3) -> void:
	out.put_float(vector.x)
	out.put_float(vector.y)
	out.put_float(vector.z)


static func _vector3_at(bytes: PackedByteArray, at: int) -> Vector3:
	return Vector3(bytes.decode_float(at), bytes.decode_float(at + 4), bytes.decode_float(at + 8))
