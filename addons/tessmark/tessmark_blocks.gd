class_name TessmarkBlocks
extends RefCounted
## Block ids of a [TessmarkWorld], by name.

const AIR := 0
const DIRT := 1
const ORE := 2
const PRECIOUS_LOW := 3
const PRECIOUS_HIGH := 4
const HARD_ROCK := 5
const LADDER := 6
const EXPLOSIVE := 7
const GREEN_BLOCK := 8
const FUEL := 9
const TEAM1_ARMOR := 10
const TEAM2_ARMOR := 11
const TEAM1_WALL := 12
const TEAM2_WALL := 13
const LAVA_PLUG := 14
const TEAM1_BLOCK := 15
const TEAM2_BLOCK := 16
const BEDROCK := 17
const RUBBLE := 18
const LAVA := 19
const TEAM1_GATE := 20
const TEAM2_GATE := 21

## Cells along each axis; interior cells have coordinates 1 to [constant SIZE] - 2.
const SIZE := 64
## The middle coordinate of each axis.
const MIDDLE := 32
## Cells along each axis of a mesh region.
const REGION_SIZE := 16
## Number of mesh regions.
const REGION_COUNT := 64


## The region number of the cell [param cell].
@warning_ignore("integer_division")
static func region_of(cell: Vector3i) -> int:
	return cell.x / REGION_SIZE + 4 * (cell.y / REGION_SIZE) + 16 * (cell.z / REGION_SIZE)


## Whether [param cell] is an interior cell, the only cells that can be edited.
static func is_interior(cell: Vector3i) -> bool:
	return cell.x >= 1 and cell.x <= SIZE - 2 and cell.y >= 1 and cell.y <= SIZE - 2 \
			and cell.z >= 1 and cell.z <= SIZE - 2
