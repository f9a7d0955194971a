using System.Collections.Generic;
using Qorm;

// A tile's attack targets as the grid manager's search leaves them. An AI
// plan searches some forty tiles, so a new list for each of them every plan
// was most of a battle's garbage; instead the search refills a tile's list
// in place while the tile alone holds it, and takes a list from the spares
// otherwise.
//
// A list someone keeps past the next search is held (`Hold`): the search
// then leaves it as it is and gives the tile another one, as if it were new.
// A holder that lets go (`Release`) of a list no tile carries any more gives
// it back to the spares. A list handed out through a tile's getters is held
// for good, since its keeper is unknown; a list the search did not make is
// never refilled. Reading a tile's `attackableTiles` at once needs no hold.
// Rejected: one list per holder copied from the tile's, since the grid's
// selection and the hover preview change the tile's own list through theirs.
// Main thread only.
public sealed class AttackTargetList : List<Tile>
{
    int m_Holders;  // holders besides the tile; int.MaxValue once handed out for good
    bool m_OnTile;  // a tile carries it as its attackableTiles

    static readonly Stack<AttackTargetList> s_Spares = new Stack<AttackTargetList>();

    // The spares kept at most: lists beyond that are left to the collector.
    const int kMaxSpares = 256;

    // The list tile t's search result goes to: t's own when it may be
    // refilled (emptied here), else a spare one, empty. The caller puts it on t.
    public static AttackTargetList ForTile(Tile t)
    {
        var own = t.attackableTiles as AttackTargetList;
        if (own != null && own.m_Holders == 0 && own.m_OnTile)
        {
            own.Clear();
            return own;
        }
        return Take();
    }

    // Puts list on t in place of what t carried; the list t let go of returns
    // to the spares when no one holds it.
    public static void PutOnTile(Tile t, AttackTargetList list)
    {
        var old = t.attackableTiles as AttackTargetList;
        if (old != list)
        {
            if (old != null)
            {
                old.m_OnTile = false;
                if (old.m_Holders == 0)
                    old.Recycle();
            }
            list.m_OnTile = true;
        }
        t.SetAttackableTiles(list);
    }

    static AttackTargetList Take()
    {
        return s_Spares.Count > 0 ? s_Spares.Pop() : new AttackTargetList();
    }

    void Recycle()
    {
        Clear();
        if (s_Spares.Count < kMaxSpares)
            s_Spares.Push(this);
    }

    // Keeps list as it is until Release. Any list may be passed: one the
    // search did not make is never refilled anyway.
    public static void Hold(List<Tile> list)
    {
        var held = list as AttackTargetList;
        if (held != null && held.m_Holders != int.MaxValue)
            held.m_Holders++;
    }

    public static void Release(List<Tile> list)
    {
        var held = list as AttackTargetList;
        if (held == null || held.m_Holders == int.MaxValue || held.m_Holders == 0)
            return;
        held.m_Holders--;
        if (held.m_Holders == 0 && !held.m_OnTile)
            held.Recycle();
    }

    // Held for good: its keeper will never let go.
    public static void HandOut(List<Tile> list)
    {
        var held = list as AttackTargetList;
        if (held != null)
            held.m_Holders = int.MaxValue;
    }
}
